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

struct RcScript {
    std::vector<StringResource> strings;
    std::vector<FileResource> files;
};

// Thrown with "file(line): message" for anything the compiler does not understand.
class RcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

RcScript ParseRcFile(const std::filesystem::path& path);
std::string WriteCpp(const RcScript& script);

}  // namespace tools::rc
