// setup-rc: compiles the program's resource script into C++ data for the build.
#include "tools/rc/RcScript.h"

#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << "usage: setup-rc SCRIPT.rc OUTPUT.cpp\n"
                     "Compiles a resource script (STRINGTABLE, ICON and file resources of named types)\n"
                     "into a C++ source file for the program.\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: setup-rc SCRIPT.rc OUTPUT.cpp (see --help)\n";
        return 2;
    }
    try {
        const std::string cpp = tools::rc::WriteCpp(tools::rc::ParseRcFile(argv[1]));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << cpp;
        if (!out.flush()) {
            std::cerr << "setup-rc: cannot write \"" << argv[2] << "\"\n";
            return 1;
        }
    } catch (const tools::rc::RcError& error) {
        std::cerr << "setup-rc: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
