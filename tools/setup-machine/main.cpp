// setup-machine: prepares and inspects a machine directory of the setup engine.
#include "buildinfo/Version.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/registry/RegFile.h"
#include "tools/cli/ToolMain.h"
#include "tools/setup-machine/VerbConfinement.h"
#include "tools/setup-machine/Verbs.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lists flags for an error message: "--json" and "--host" become "--json, --host", and a single
// flag stands without a comma.
std::string Joined(const std::vector<std::string>& flags) {
    std::string text;
    for (const std::string& flag : flags) text += (text.empty() ? "" : ", ") + flag;
    return text;
}

// Shown by --help and also handed to RunToolMain. A verb added to ParseVerb needs its line here
// too.
const char* const Usage =
    "usage: setup-machine DIR init [--wine]\n"
    "       setup-machine DIR mount X: HOSTDIR | IMAGE...\n"
    "       setup-machine DIR import-registry FILE\n"
    "       setup-machine DIR export-registry FILE [KEY] [--format=4|5]\n"
    "       setup-machine DIR pending\n"
    "       setup-machine DIR restart\n"
    "       setup-machine DIR wine-sync\n"
    "       setup-machine DIR wine-import\n"
    "       setup-machine DIR runs\n"
    "       setup-machine DIR changes [RUN] [--json | --host]\n"
    "       setup-machine DIR undo [RUN] [--force]\n"
    "       setup-machine --help | --version\n";

// Printed after Usage with an empty line between. It states exit codes, defaults and the order of
// checks, so a change to a verb's behaviour has to be carried over into this text.
const char* const Help =
    "Prepares and inspects a machine directory of the setup engine.\n"
    "\n"
    "Prepares the machine directory DIR that setup-engine installs onto (a directory laid\n"
    "out like a Wine prefix), reads and writes its registry and restarts it. init,\n"
    "mount and import-registry, which prepare a machine, make one where DIR is missing or\n"
    "empty; the other verbs refuse a DIR that is no machine, and every verb refuses a DIR\n"
    "that holds other things than a machine (exit status 2).\n"
    "\n"
    "Verbs:\n"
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
    "      Adds the keys and values of a .reg file, as Windows' regedit writes it, to the\n"
    "      registry: REGEDIT4 (Windows 95, NT 4.0), or \"Windows Registry Editor Version\n"
    "      5.00\" in UTF-16LE or UTF-8 (later Windows, Wine's regedit), whose texts must be\n"
    "      in code page 1252. The whole file is one change: a bad line is reported with\n"
    "      its number and nothing is imported.\n"
    "  export-registry FILE [KEY] [--format=4|5]\n"
    "      Writes the whole registry, or KEY with its subkeys (for example\n"
    "      HKEY_LOCAL_MACHINE\\Software\\Tavrin), as a REGEDIT4 file, or with --format=5\n"
    "      as version 5.00 in UTF-16LE; FILE - is standard output. Importing the file\n"
    "      into an empty machine gives the same registry.\n"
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
    "  runs\n"
    "      The runs of setup-engine in the machine's change journal, one line each: the\n"
    "      run's number, when it started, its exit code (- for a run that never ended),\n"
    "      whether it was undone, and its script with the script's arguments.\n"
    "  changes [RUN] [--json | --host]\n"
    "      What a run of setup-engine changed (RUN, else the newest run not undone), from\n"
    "      the machine's change journal: files, directories and shortcuts created,\n"
    "      replaced or deleted, INI lines, pending renames, registry keys and values. Paths\n"
    "      are Windows paths; --host writes the host paths instead. An undone run shows\n"
    "      what it had changed under the line \"Undone; the run had changed:\". --json\n"
    "      writes the same for tools, each path in both forms.\n"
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
    "Options:\n"
    "  --no-confine        the verb does not confine itself (see below)\n"
    "  --allow-write=DIR   the verb may also write beneath DIR (repeatable)\n"
    "  --help              shows this help\n"
    "  --version           shows the program's name and version\n"
    "\n"
    "Each verb confines itself where the kernel offers Landlock: it writes only beneath DIR,\n"
    "to the file export-registry names and beneath each --allow-write=DIR, and reads DIR, its\n"
    "drives, the files it is given and the system; a journal entry or a WININIT.INI line that\n"
    "names anything else is refused by the kernel as well (access denied, one line per path).\n"
    "The options may stand anywhere on the line.\n"
    "\n"
    "Files:\n"
    "  DIR/drive_c                drive C: of the machine\n"
    "  DIR/dosdevices             the machine's drives, links to host directories\n"
    "  DIR/registry.db            the machine's registry\n"
    "  DIR/journal/journal.db     the change journal of the runs of setup-engine\n"
    "  DIR/system.reg, user.reg   Wine's registry files (init --wine, wine-sync)\n"
    "\n"
    "Exit status:\n"
    "  0   the work is done\n"
    "  1   bad input or a failed operation\n"
    "  2   a command line that is not usable, a DIR that is no machine and a disk image\n"
    "      that mount refuses\n"
    "\n"
    "Examples:\n"
    "  setup-machine ./machine init\n"
    "      Makes a new machine in ./machine.\n"
    "  setup-machine ./machine export-registry - 'HKEY_LOCAL_MACHINE\\Software'\n"
    "      Shows one key of the machine's registry with its subkeys.\n"
    "  setup-machine ./machine undo\n"
    "      Puts back what the newest run of setup-engine changed.\n"
    "\n"
    "See also:\n"
    "  setup-engine(1), bunch(1)\n";

// The run of changes or undo that the operands name, and whether the verb's one flag was given.
std::optional<std::string> RunOperand(const std::string& verb, const std::vector<std::string>& operands,
                                      const std::vector<std::string>& flags, std::string& flag) {
    // Sorts the operands in whichever order they come: "7 --json" and "--json 7" give the same
    // result. The caller must pass flag in empty, as an empty flag means that none has been seen.
    std::optional<std::string> run;
    for (const std::string& operand : operands) {
        // Takes a flag just once. For "--json --host" the second finds flag filled, is no run
        // because of its dash, and ends in the error.
        if (flag.empty() && std::find(flags.begin(), flags.end(), operand) != flags.end())
            flag = operand;
        else if (!run && !operand.starts_with("-"))
            run = operand;
        else
            throw tools::cli::UsageError(verb + " takes a run and one of " + Joined(flags) + ", not " +
                                         platform::kernel::QuotedPath(operand));
    }
    // Stays empty when no run was named, and the verb then falls back to the newest run not
    // undone.
    return run;
}

// The verb with its operands checked, ready to act on the machine.
std::function<void()> ParseVerb(const std::filesystem::path& machine, const std::string& verb,
                                const std::vector<std::string>& operands) {
    using namespace tools::setup_machine;
    // Shared by the verbs without operands. It captures by reference, which is fine because it is
    // called inside ParseVerb and not kept.
    auto none = [&] {
        if (!operands.empty()) throw UsageError(verb + " takes no operands");
    };
    if (verb == "init") {
        // True for exactly one operand, so "init --wine --wine" is refused by the next line.
        const bool wine = operands.size() == 1 && operands[0] == "--wine";
        if (!operands.empty() && !wine) throw UsageError("init takes no operands but --wine");
        // The action runs after ParseVerb has returned, so it captures copies. The same holds for
        // the other verbs' actions.
        return [=] {
            Init(machine);
            // Comes after Init, since Wine's files are written from the registry that Init
            // creates. If Init throws, no Wine files are written.
            if (wine) WineSync(machine);
        };
    }
    if (verb == "mount") {
        // Two is the least: the drive and one source. Mount relies on this when it names the first
        // image.
        if (operands.size() < 2) throw UsageError("mount needs a drive and a host directory or disk images");
        // Operand 0 is the drive; the rest are turned from strings into paths, in the order given,
        // which decides the image that goes into the drive first.
        return [=] { Mount(machine, operands[0], {operands.begin() + 1, operands.end()}); };
    }
    if (verb == "import-registry") {
        if (operands.size() != 1) throw UsageError("import-registry needs exactly one file");
        return [=] { ImportRegistry(machine, operands[0]); };
    }
    if (verb == "export-registry") {
        // A copy, because the format option is taken off it and the operands themselves are const.
        std::vector<std::string> rest = operands;
        auto format = platform::registry::RegFileFormat::Regedit4;
        // The option is recognised in last place. Anywhere else it counts as a file or key.
        if (!rest.empty() && rest.back().starts_with("--format=")) {
            // The prefix "--format=" is 9 characters long, so "--format=5" leaves "5"; an empty
            // version is refused below.
            const std::string version = rest.back().substr(9);
            if (version != "4" && version != "5") throw UsageError("export-registry writes --format=4 or --format=5");
            if (version == "5") format = platform::registry::RegFileFormat::Regedit5;
            // Removed so that the count below covers the file and key alone: "out.reg KEY
            // --format=5" leaves two.
            rest.pop_back();
        }
        if (rest.empty() || rest.size() > 2)
            throw UsageError("export-registry needs a file, at most one key and at most --format=4|5");
        // Without a second operand the key is absent, which exports the whole registry.
        return
            [=] { ExportRegistry(machine, rest[0], rest.size() == 2 ? std::optional(rest[1]) : std::nullopt, format); };
    }
    if (verb == "wine-sync" || verb == "wine-import") {
        none();
        // The verb is copied into the action, which chooses by it when it runs.
        return [=] { verb == "wine-sync" ? WineSync(machine) : WineImport(machine); };
    }
    if (verb == "pending") {
        none();
        return [=] { Pending(machine); };
    }
    if (verb == "restart") {
        none();
        return [=] { Restart(machine); };
    }
    if (verb == "runs") {
        none();
        return [=] { Runs(machine); };
    }
    if (verb == "changes") {
        std::string flag;
        const std::optional<std::string> run = RunOperand(verb, operands, {"--json", "--host"}, flag);
        // RunOperand lets through one of the two flags at most, so the forms cannot conflict; no
        // flag means Windows paths.
        const ChangesForm form = flag == "--json"   ? ChangesForm::Json
                                 : flag == "--host" ? ChangesForm::HostPaths
                                                    : ChangesForm::WindowsPaths;
        // Parsed here and not inside the action, so a bad number is a usage error before the
        // machine is looked at.
        const std::optional<RunNumber> number = run ? std::optional(ParseRun(*run)) : std::nullopt;
        return [=] { Changes(machine, number, form); };
    }
    if (verb == "undo") {
        std::string flag;
        const std::optional<std::string> run = RunOperand(verb, operands, {"--force"}, flag);
        const std::optional<RunNumber> number = run ? std::optional(ParseRun(*run)) : std::nullopt;
        // --force is the one flag offered to RunOperand, so a flag that is not empty can be
        // nothing else.
        return [=] { Undo(machine, number, !flag.empty()); };
    }
    // Reached before the machine is checked or created, so a mistyped verb makes no directory.
    throw UsageError("unknown verb " + platform::kernel::QuotedPath(verb));
}

// Takes a command line from its arguments to the finished verb. The order is strict: options,
// parsing, checking the machine, confinement, action. Each step can throw, and what follows is
// then not done.
int Run(std::vector<std::string> args) {
    using namespace tools::setup_machine;
    // Comes first because these options may stand anywhere, even before DIR. Left in place, they
    // would shift the positions that are read below.
    const ConfineOptions confine = TakeConfineOptions(args);
    // Looks at the first argument left, so "--no-confine --help" shows the help too, while a
    // --help after DIR is read as a verb.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Usage << '\n' << Help;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << buildinfo::VersionLine("setup-machine");
        return 0;
    }
    // DIR and the verb are both present from here on, which the indexing and the begin() + 2 below
    // depend on.
    if (args.size() < 2) throw UsageError("a machine directory and a verb are needed");
    const std::filesystem::path machine = args[0];
    // Refers into args, which must therefore stay unchanged until the end of the function.
    const std::string& verb = args[1];
    const std::vector<std::string> operands(args.begin() + 2, args.end());
    // Checks the operands without touching the machine; the work waits in act until the checks and
    // the confinement are done.
    const std::function<void()> act = ParseVerb(machine, verb, operands);
    // The verbs that prepare a machine make it where DIR is missing; the others act on one.
    CheckMachine(machine, verb == "init" || verb == "mount" || verb == "import-registry");
    // Must follow CheckMachine, because it creates the directory and a missing DIR would then look
    // like an empty one. It must precede act, so that the verb's own file access falls under the
    // rules.
    ConfineVerb(machine, verb, operands, confine);
    act();
    // Verbs report failure by throwing, so returning from act means success.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Errors other than Refusal leave the inner try and are left to RunToolMain.
    return tools::cli::RunToolMain("setup-machine", Usage, [&] {
        try {
            // Skips argv[0], the program's name, so that DIR becomes args[0].
            return Run(std::vector<std::string>(argv + 1, argv + argc));
        } catch (const tools::setup_machine::Refusal& error) {
            std::cerr << "setup-machine: " << error.what() << '\n';
            // Refusal belongs to this tool and not to tools/cli, so its exit code is given here.
            // It shares 2 with an unusable command line, and the usage text is not printed for it
            // here.
            return 2;
        }
    });
}
