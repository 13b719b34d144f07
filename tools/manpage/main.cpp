// help2roff: writes a program's manual page from its --help text (the build's man pages).
#include "tools/manpage/HelpToRoff.h"

#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << "usage: help2roff PROGRAM SOURCE < HELP > PAGE\n"
                     "Writes the manual page of PROGRAM (section 1) from its --help text on standard\n"
                     "input; SOURCE is the page's footer, e.g. \"setup-engine 1.0.0\". The layout the\n"
                     "help text keeps is described in tools/manpage/HelpToRoff.h.\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: help2roff PROGRAM SOURCE < HELP > PAGE (see --help)\n";
        return 2;
    }
    // istreambuf_iterator reads raw characters, so the blanks and newlines that carry the layout
    // survive. The extra parentheses keep this line from being parsed as a function declaration.
    const std::string help((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    try {
        // The page is complete before any of it is printed, so a layout error leaves standard
        // output empty.
        std::cout << tools::manpage::HelpToRoff(help, {argv[1], argv[2]});
    } catch (const tools::manpage::LayoutError& error) {
        std::cerr << "help2roff: " << argv[1] << ": " << error.what() << '\n';
        return 1;
    }
    // Flushing here makes a failed write, such as on a full disk, show in the exit code.
    return std::cout.flush() ? 0 : 1;
}
