// setup-machine: prepares and inspects a machine directory of the setup engine.
#include "platform/kernel/QuotedPath.h"
#include "tools/cli/ToolMain.h"
#include "tools/setup-machine/VerbConfinement.h"
#include "tools/setup-machine/Verbs.h"

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage: setup-machine DIR init [--wine]\n"
    "       setup-machine DIR mount X: HOSTDIR | IMAGE...\n"
    "       setup-machine DIR import-registry FILE\n"
    "       setup-machine DIR export-registry FILE [KEY]\n"
    "       setup-machine DIR pending\n"
    "       setup-machine DIR restart\n"
    "       setup-machine DIR wine-sync\n"
    "       setup-machine DIR wine-import\n"
    "       setup-machine DIR changes [RUN] [--json]\n"
    "       setup-machine DIR undo [RUN] [--force]\n"
    "       setup-machine --help\n"
    "options, anywhere: --no-confine, --allow-write=DIR\n";

const char* const Help =
    "Prepares the machine directory DIR that setup-engine installs onto (a directory laid\n"
    "out like a Wine prefix), reads and writes its registry and restarts it. DIR is created\n"
    "when missing.\n"
    "\n"
    "  init [--wine]\n"
    "      Creates drive C: with C:\\WINDOWS and its system directory, and the registry\n"
    "      (registry.db) with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT.\n"
    "      --wine also writes Wine's registry files (as wine-sync does), so that Wine takes\n"
    "      DIR as a prefix (WINEPREFIX=DIR). An existing Wine prefix as DIR has its\n"
    "      registry imported the first time it is used, by init or any other verb.\n"
    "  mount X: HOSTDIR | IMAGE...\n"
    "      Makes HOSTDIR the drive X: of the machine (the link dosdevices/x:), or puts\n"
    "      disk images in it, read-only: FAT floppy or hard-disk images, ISO 9660 CD\n"
    "      images. With several images the first is in the drive and the others wait in\n"
    "      its disk changer, which setup-engine's Source Disk dialog turns on. An image\n"
    "      that is no usable disk is refused (exit status 2) and the drive stays as it was.\n"
    "  import-registry FILE\n"
    "      Adds the keys and values of a REGEDIT4 file, as Windows' regedit writes it, to\n"
    "      the registry. The whole file is one change: a bad line is reported with its\n"
    "      number and nothing is imported.\n"
    "  export-registry FILE [KEY]\n"
    "      Writes the whole registry, or KEY with its subkeys (for example\n"
    "      HKEY_LOCAL_MACHINE\\Software\\Tavrin), as a REGEDIT4 file; FILE - is standard\n"
    "      output. Importing the file into an empty machine gives the same registry.\n"
    "  wine-sync\n"
    "      Writes Wine's registry files from registry.db: HKEY_LOCAL_MACHINE (with\n"
    "      HKEY_CLASSES_ROOT, its Software\\Classes) as system.reg, HKEY_CURRENT_USER as\n"
    "      user.reg, and userdef.reg (the default user) when it is missing. What Wine\n"
    "      changed in its files since the last wine-sync or wine-import is kept on both\n"
    "      sides; where both changed the same value, registry.db wins. Keys that only Wine\n"
    "      knows are never lost. Each file is replaced whole.\n"
    "  wine-import\n"
    "      Reads Wine's registry files back into registry.db the same way; where both\n"
    "      changed the same value, Wine's files win. A bad line is reported with its file\n"
    "      and number, and nothing is changed.\n"
    "  pending\n"
    "      Lists the renames that wait in the [Rename] section of C:\\WINDOWS\\WININIT.INI\n"
    "      for the next restart, one per line in the order a restart carries them out:\n"
    "        DEST <- SOURCE     SOURCE replaces DEST (a line DEST=SOURCE)\n"
    "        delete SOURCE      SOURCE is deleted (a line NUL=SOURCE)\n"
    "      The paths are Windows paths as the file writes them. Nothing is printed when\n"
    "      nothing waits.\n"
    "  restart\n"
    "      Restarts the machine as Windows 95 did: carries out the pending renames in\n"
    "      order, then renames WININIT.INI to WININIT.BAK (replacing an older one). Each\n"
    "      file is replaced by one rename, so an interrupted restart leaves it old or new.\n"
    "      One line per action:\n"
    "        replaced DEST <- SOURCE   DEST existed and now holds SOURCE's file\n"
    "        renamed DEST <- SOURCE    DEST did not exist\n"
    "        deleted SOURCE\n"
    "      An action that fails (a missing source, a path that leads out of the drives)\n"
    "      is reported on standard error with its Windows error code; the others go on\n"
    "      and the exit status is 1. Without WININIT.INI there is nothing to do.\n"
    "  changes [RUN] [--json]\n"
    "      What a run of setup-engine changed (RUN, else the newest run not undone), from\n"
    "      the machine's change journal: files, directories and shortcuts created,\n"
    "      replaced or deleted, INI lines, pending renames, registry keys and values, each\n"
    "      path in its Windows and its host form. --json writes the same for tools.\n"
    "  undo [RUN] [--force]\n"
    "      Puts back everything a run changed (RUN, else the newest run not undone): files\n"
    "      byte for byte with their times, directories, registry keys and values, the drive\n"
    "      links and disk images of the run. Everything is checked first: a run with later\n"
    "      runs on top is refused, and so is a run whose files, directories or registry\n"
    "      values someone changed after it (each is named, as the run left it and as it is\n"
    "      now) and a journal that names anything outside DIR; --force undoes the run anyway\n"
    "      and leaves those as they are. Nothing is reached through a symbolic link. Waits\n"
    "      while a run or another undo of DIR holds its journal.\n"
    "\n"
    "Each verb confines itself where the kernel offers Landlock: it writes only beneath DIR,\n"
    "to the file export-registry names and beneath each --allow-write=DIR, and reads DIR, its\n"
    "drives, the files it is given and the system; a journal entry or a WININIT.INI line that\n"
    "names anything else is refused by the kernel as well (access denied, one line per path).\n"
    "--no-confine turns that off.\n"
    "\n"
    "Exit status: 0 when the work is done, 1 for bad input or a failed operation, 2 for\n"
    "a command line that is not usable and for a disk image that mount refuses.\n";

int Run(std::vector<std::string> args) {
    using namespace tools::setup_machine;
    const ConfineOptions confine = TakeConfineOptions(args);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage << '\n' << Help;
        return 0;
    }
    if (args.size() < 2) throw UsageError("a machine directory and a verb are needed");
    const std::filesystem::path machine = args[0];
    const std::string& verb = args[1];
    const std::vector<std::string> operands(args.begin() + 2, args.end());
    static const std::set<std::string> kVerbs = {"init",      "mount",       "import-registry", "export-registry",
                                                 "wine-sync", "wine-import", "pending",         "restart",
                                                 "changes",   "undo"};
    // A mistyped verb makes no machine directory.
    if (kVerbs.contains(verb)) ConfineVerb(machine, verb, operands, confine);
    if (verb == "init") {
        const bool wine = operands.size() == 1 && operands[0] == "--wine";
        if (!operands.empty() && !wine) throw UsageError("init takes no operands but --wine");
        Init(machine);
        if (wine) WineSync(machine);
    } else if (verb == "mount") {
        if (operands.size() < 2) throw UsageError("mount needs a drive and a host directory or disk images");
        try {
            Mount(machine, operands[0], {operands.begin() + 1, operands.end()});
        } catch (const RefusedImage& error) {
            std::cerr << "setup-machine: " << error.what() << '\n';
            return 2;
        }
    } else if (verb == "import-registry") {
        if (operands.size() != 1) throw UsageError("import-registry needs exactly one file");
        ImportRegistry(machine, operands[0]);
    } else if (verb == "export-registry") {
        if (operands.empty() || operands.size() > 2)
            throw UsageError("export-registry needs a file and at most one key");
        ExportRegistry(machine, operands[0], operands.size() == 2 ? std::optional(operands[1]) : std::nullopt);
    } else if (verb == "wine-sync" || verb == "wine-import") {
        if (!operands.empty()) throw UsageError(verb + " takes no operands");
        verb == "wine-sync" ? WineSync(machine) : WineImport(machine);
    } else if (verb == "pending") {
        if (!operands.empty()) throw UsageError("pending takes no operands");
        Pending(machine);
    } else if (verb == "restart") {
        if (!operands.empty()) throw UsageError("restart takes no operands");
        Restart(machine);
    } else if (verb == "changes" || verb == "undo") {
        const std::string flag = verb == "changes" ? "--json" : "--force";
        bool flagged = false;
        std::optional<std::string> run;
        for (const std::string& operand : operands) {
            if (operand == flag)
                flagged = true;
            else if (!run && !operand.starts_with("-"))
                run = operand;
            else
                throw UsageError(verb + " takes a run and " + flag + ", not " + platform::kernel::QuotedPath(operand));
        }
        if (verb == "changes")
            Changes(machine, run, flagged);
        else
            Undo(machine, run, flagged);
    } else {
        throw UsageError("unknown verb " + platform::kernel::QuotedPath(verb));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tools::cli::RunToolMain("setup-machine", Usage,
                                   [&] { return Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
