// bunch: makes, lists, unpacks and tests bunch archives.
#include "buildinfo/Version.h"
#include "tools/bunch/Commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Printed after a usage error and also as the start of --help. HelpToRoff needs the first line to
// begin with "usage: " and the further forms to be indented.
const char* const Usage =
    "usage: bunch create ARCHIVE [--stored] FILE...\n"
    "       bunch list ARCHIVE\n"
    "       bunch extract ARCHIVE DIR [MEMBER...]\n"
    "       bunch test ARCHIVE\n"
    "       bunch --help | --version\n";

// The layout carries meaning when help2roff reads it. The first line has to be one sentence on one
// line, headings stand at column 0 and end in a colon, and items start at column 2. The first
// deeper line sets an item's text column, and lines beyond that column are kept literally. Changed
// indentation therefore changes the manual page.
const char* const Help =
    "Makes and reads the setup engine's bunch archives.\n"
    "\n"
    "A bunch archive holds files of installation media, each member compressed with\n"
    "LZW or stored plain; the script command unbunch of setup-engine unpacks them.\n"
    "\n"
    "Commands:\n"
    "  create ARCHIVE [--stored] FILE...\n"
    "      Writes ARCHIVE with one member per FILE, named by the file's name and\n"
    "      dated with its modification time. Members are LZW-compressed, or stored\n"
    "      plain when compressing would not make them smaller; --stored keeps every\n"
    "      member plain.\n"
    "  list ARCHIVE\n"
    "      Shows each member's unpacked size, stored size, method, date and name.\n"
    "  extract ARCHIVE DIR [MEMBER...]\n"
    "      Unpacks all members, or the named ones (matched without regard to case),\n"
    "      into DIR with their dates. A member whose name is not a plain file name\n"
    "      is skipped.\n"
    "  test ARCHIVE\n"
    "      Decodes every member and says which one is damaged and where.\n"
    "\n"
    "Options:\n"
    "  --help      shows this help\n"
    "  --version   shows the program's name and version\n"
    "\n"
    "Exit status:\n"
    "  0   the archive is whole and the work is done\n"
    "  1   a damaged archive or a failed file operation\n"
    "  2   a command line that is not usable\n"
    "\n"
    "Examples:\n"
    "  bunch create disk1/lib.bch mvxnet.dll mvxui.dll\n"
    "      Packs two libraries into one archive of the first disk.\n"
    "  bunch extract disk1/lib.bch /tmp/lib MVXNET.DLL\n"
    "      Unpacks one member into /tmp/lib.\n"
    "\n"
    "See also:\n"
    "  setup-engine(1), setup-machine(1)\n";

// Returns the exit code of the command. A command line it cannot use is thrown as UsageError,
// which RunToolMain turns into the message, the usage text and exit code 2.
int Run(const std::vector<std::string>& args) {
    using namespace tools::bunch;
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage << '\n' << Help;
        return 0;
    }
    if (command == "--version") {
        std::cout << buildinfo::VersionLine("bunch");
        return 0;
    }
    if (command == "create") {
        bool stored = false;
        std::vector<std::string> operands;
        // Starts behind the command word. --stored counts wherever it stands among the operands,
        // before or after the archive. A single "-" and an empty argument are taken as operands,
        // since the option test asks for more than one character.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--stored")
                stored = true;
            else if (args[i].size() > 1 && args[i][0] == '-' && args[i] != "--")
                throw UsageError("unknown option " + Quote(args[i]));
            else if (args[i] != "--")
                operands.push_back(args[i]);
        }
        if (operands.empty()) throw UsageError("create needs an archive and at least one file");
        return Create(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()), stored);
    }
    if (command == "list" || command == "test") {
        // The count includes the command word, so 2 means exactly one operand.
        if (args.size() != 2) throw UsageError(command + " needs exactly one archive");
        return command == "list" ? List(args[1]) : Test(args[1]);
    }
    if (command == "extract") {
        if (args.size() < 3) throw UsageError("extract needs an archive and a directory");
        // The check above guarantees three arguments, so begin() + 3 is at most the end. With
        // exactly three the member list is empty, which stands for all members.
        return Extract(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    }
    throw UsageError("unknown command " + Quote(command));
}

}  // namespace

int main(int argc, char** argv) {
    // The argument vector is built inside the callback, so running out of memory there is also
    // caught and reported by RunToolMain. The range starts at argv + 1 to leave out the program's
    // name.
    return tools::cli::RunToolMain("bunch", Usage,
                                   [&] { return Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
