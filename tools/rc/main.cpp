// setup-rc: compiles the program's resource script into C++ data for the build.
#include "buildinfo/Version.h"
#include "tools/rc/RcScript.h"

#include <fstream>
#include <iostream>
#include <string_view>

namespace {

// Binary mode keeps the generated text's line ends as they are. A failed open leaves the stream in
// a failed state, so the one test after the flush catches that as well as bytes that could not be
// written out.
bool WriteFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (out.flush()) return true;
    std::cerr << "setup-rc: cannot write \"" << path << "\"\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << buildinfo::VersionLine("setup-rc");
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << "usage: setup-rc SCRIPT.rc OUTPUT.cpp [IDS.h]\n"
                     "Compiles a resource script (STRINGTABLE, DIALOG, ICON and file resources of named\n"
                     "types) into a C++ source file for the program; with IDS.h, also writes the ids the\n"
                     "script names with #define as a header of C++ constants.\n";
        return 0;
    }
    // The count includes the program's own name: 3 means script and C++ file, 4 adds the ids
    // header. Status 2 marks a wrong command line, 1 a failed compile or write.
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: setup-rc SCRIPT.rc OUTPUT.cpp [IDS.h] (see --help)\n";
        return 2;
    }
    try {
        // The whole script is parsed before an output is opened, so a script error leaves earlier
        // outputs as they were.
        const tools::rc::RcScript script = tools::rc::ParseRcFile(argv[1]);
        if (!WriteFile(argv[2], tools::rc::WriteCpp(script))) return 1;
        if (argc == 4 && !WriteFile(argv[3], tools::rc::WriteIdsHeader(script))) return 1;
    } catch (const tools::rc::RcError& error) {
        std::cerr << "setup-rc: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
