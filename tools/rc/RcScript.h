// The resources of a Windows resource script, as the build's resource compiler reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::rc {

struct StringResource {
    unsigned id = 0;
    std::string text;
};

// A resource stored as the bytes of a file: ICON, or a type named by the script (METAFILE).
struct FileResource {
    std::string type;
    unsigned id = 0;
    std::vector<std::uint8_t> bytes;
};

struct ControlResource {
    int id = 0;
    std::string className;
    std::string text;
    std::uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A DIALOG statement: named ("WELCOME") or numbered (108, with an empty name).
struct DialogResource {
    std::string name;
    unsigned number = 0;
    std::string caption;
    std::uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string fontName;
    int fontPointSize = 0;
    std::vector<ControlResource> controls;
};

// A name the script gives an id with "#define", for the program's code to use too.
struct Symbol {
    std::string name;
    unsigned value = 0;
};

struct RcScript {
    std::vector<StringResource> strings;
    std::vector<FileResource> files;
    std::vector<DialogResource> dialogs;
    std::vector<Symbol> symbols;
};

// Thrown with "file(line): message" for anything the compiler does not understand.
class RcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RcScript ParseRcFile(const std::filesystem::path& path);
std::string WriteCpp(const RcScript& script);
// The symbols as a C++ header of constants, what resource.h is to a Windows project.
std::string WriteIdsHeader(const RcScript& script);

}  // namespace tools::rc
