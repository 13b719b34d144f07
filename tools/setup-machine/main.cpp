// setup-machine: prepares and inspects a machine directory of the setup engine.
#include "Verbs.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: setup-machine DIR init\n"
    "       setup-machine DIR mount X: HOSTDIR\n"
    "       setup-machine DIR import-registry FILE\n"
    "       setup-machine DIR export-registry FILE [KEY]\n"
    "       setup-machine --help\n";

const char* const Help =
    "Prepares the machine directory DIR that setup-engine installs onto (a directory laid\n"
    "out like a Wine prefix) and reads and writes its registry. DIR is created when missing.\n"
    "\n"
    "  init\n"
    "      Creates drive C: with C:\\WINDOWS and its system directory, and the registry\n"
    "      (registry.db) with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT.\n"
    "  mount X: HOSTDIR\n"
    "      Makes HOSTDIR the drive X: of the machine (the link dosdevices/x:).\n"
    "  import-registry FILE\n"
    "      Adds the keys and values of a REGEDIT4 file, as Windows' regedit writes it, to\n"
    "      the registry. The whole file is one change: a bad line is reported with its\n"
    "      number and nothing is imported.\n"
    "  export-registry FILE [KEY]\n"
    "      Writes the whole registry, or KEY with its subkeys (for example\n"
    "      HKEY_LOCAL_MACHINE\\Software\\Tavrin), as a REGEDIT4 file; FILE - is standard\n"
    "      output. Importing the file into an empty machine gives the same registry.\n"
    "\n"
    "Exit status: 0 when the work is done, 1 for bad input or a failed operation, 2 for\n"
    "a command line that is not usable.\n";

int Run(const std::vector<std::string>& args) {
    using namespace tools::setup_machine;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage << '\n' << Help;
        return 0;
    }
    if (args.size() < 2) throw UsageError("a machine directory and a verb are needed");
    const std::filesystem::path machine = args[0];
    const std::string& verb = args[1];
    const std::vector<std::string> operands(args.begin() + 2, args.end());
    if (verb == "init") {
        if (!operands.empty()) throw UsageError("init takes no operands");
        Init(machine);
    } else if (verb == "mount") {
        if (operands.size() != 2) throw UsageError("mount needs a drive and a host directory");
        Mount(machine, operands[0], operands[1]);
    } else if (verb == "import-registry") {
        if (operands.size() != 1) throw UsageError("import-registry needs exactly one file");
        ImportRegistry(machine, operands[0]);
    } else if (verb == "export-registry") {
        if (operands.empty() || operands.size() > 2) throw UsageError("export-registry needs a file and at most one key");
        ExportRegistry(machine, operands[0], operands.size() == 2 ? std::optional(operands[1]) : std::nullopt);
    } else {
        throw UsageError("unknown verb " + Quote(verb));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tools::setup_machine;
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "setup-machine: " << error.what() << "\n" << Usage;
        return 2;
    } catch (const Failure& error) {
        std::cerr << "setup-machine: " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "setup-machine: not enough memory\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "setup-machine: " << error.what() << "\n";
        return 1;
    }
}
