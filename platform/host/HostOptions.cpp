/*
 * Turns the command line into a HostOptions value and holds the help text that describes it.
 * ParseHostOptions starts from the defaults and takes the arguments from left to right: those
 * beginning with two dashes are host options, the rest are kept in order for the script. Script
 * and ScriptSwitches later divide that kept list by its leading characters. Bad input ends in a
 * HostOptionError, so a caller gets either a complete set of options or none. No path is looked up
 * here; StartHost does that when it opens the machine and its drives.
 */
#include "platform/host/HostOptions.h"

namespace platform::host {

namespace {

// The first character alone decides, so /NAME:value and -NAME:value are both switches. Script and
// ScriptSwitches must use this same test, or an argument could count as both script and switch.
bool IsSwitch(const std::string& argument) { return argument.starts_with("/") || argument.starts_with("-"); }

// Returns false, with the outputs untouched, for an argument that does not begin with two dashes;
// such an argument belongs to the script. A bare -- is split too, into an empty name, which
// ParseHostOptions then refuses as unknown.
bool SplitOption(const std::string& argument, std::string& name, std::string& value, bool& hasValue) {
    if (!argument.starts_with("--")) return false;
    // The first equals sign divides name from value, so a value may hold more of them:
    // --machine=a=b gives machine and a=b.
    const std::size_t equals = argument.find('=');
    // The two dashes are already known to be there, so equals is at least 2 and the subtraction
    // cannot wrap. For --media=/cd it is 7, and the name is the five characters from position 2.
    name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    // Kept apart from the value because --ui= and --ui both give an empty value, yet differ in
    // whether one was written.
    hasValue = equals != std::string::npos;
    value = hasValue ? argument.substr(equals + 1) : std::string();
    return true;
}

// Gives the upper-case letter of a text that begins like X:, or 0 when it does not. What follows
// the colon is left to the caller to check.
char DriveLetter(const std::string& text) {
    if (text.size() < 2 || text[1] != ':') return 0;
    // Clearing bit 0x20 makes an ASCII letter upper case: d (0x64) becomes D (0x44). Other
    // characters land outside A to Z and are refused below; the digit 1 (0x31), for one, becomes
    // 0x11.
    const char letter = static_cast<char>(text[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// Refuses both a missing equals sign and nothing after it, so a caller that gets a string back
// knows it is not empty.
std::string Required(const std::string& name, const std::string& value, bool hasValue) {
    if (!hasValue || value.empty()) throw HostOptionError("option --" + name + " needs a value");
    return value;
}

}  // namespace

// An option given twice keeps its last value, except --allow-write, which adds up, and --drive,
// which keeps one entry per letter. Parsing does not stop at --help or --version: a bad option
// after them still throws.
HostOptions ParseHostOptions(const std::vector<std::string>& arguments, const std::string& environmentMachine) {
    HostOptions options;
    // An empty environmentMachine counts as unset. The --machine option overwrites either default
    // in the loop.
    options.machine = environmentMachine.empty() ? std::string("machine") : environmentMachine;
    // D: is present from the start, so naming other drives leaves the current directory mounted
    // there. MachineOptionsOf makes the dot an absolute path.
    options.drives['D'] = ".";
    for (const std::string& argument : arguments) {
        std::string name;
        std::string value;
        bool hasValue = false;
        if (!SplitOption(argument, name, value, hasValue)) {
            options.scriptArguments.push_back(argument);
            continue;
        }
        if (name == "help") {
            options.help = true;
        } else if (name == "version") {
            // Tests hasValue rather than the value, so that --version= is refused as well. The
            // other switches without a value do the same.
            if (hasValue) throw HostOptionError("option --version takes no value");
            options.version = true;
        } else if (name == "machine") {
            options.machine = Required(name, value, hasValue);
        } else if (name == "media") {
            options.drives['D'] = Required(name, value, hasValue);
            // Tells RunningHost that D: was chosen by the user; it then leaves out the hint about
            // the current directory when the script is missing.
            options.mediaNamed = true;
        } else if (name == "drive") {
            const std::string mount = Required(name, value, hasValue);
            const char letter = DriveLetter(mount);
            // A: alone has a valid letter but no path, hence the minimum of three characters.
            if (letter == 0 || mount.size() < 3) {
                throw HostOptionError("option --drive needs the form X:DIR, not \"" + mount + "\"");
            }
            if (letter == 'C') throw HostOptionError("drive C: is the machine's own disk and cannot be mounted");
            // The rest is stored uncut, whether directory or image list: A:disk1.img,disk2.img
            // stores disk1.img,disk2.img under A. MachineOptionsOf splits it at the commas when it
            // names no directory.
            options.drives[letter] = mount.substr(2);
            // --drive=D:DIR writes the same entry as --media=DIR, so it must set the same flag;
            // the later of the two wins.
            if (letter == 'D') options.mediaNamed = true;
        } else if (name == "ui") {
            const std::string kind = Required(name, value, hasValue);
            if (kind == "auto")
                options.ui = UiKind::Auto;
            else if (kind == "gui")
                options.ui = UiKind::Gui;
            else if (kind == "headless")
                options.ui = UiKind::Headless;
            else
                throw HostOptionError("option --ui takes auto, gui or headless, not \"" + kind + "\"");
        } else if (name == "windows") {
            options.windows = Required(name, value, hasValue);
            // MachineOptionsOf takes every value but nt4 as Windows 95, so a misspelt name has to
            // be stopped here.
            if (options.windows != "95" && options.windows != "nt4") {
                throw HostOptionError("option --windows takes 95 or nt4, not \"" + options.windows + "\"");
            }
        } else if (name == "exe-runner") {
            options.exeRunner = Required(name, value, hasValue);
        } else if (name == "no-progman") {
            if (hasValue) throw HostOptionError("option --no-progman takes no value");
            options.progman = false;
        } else if (name == "no-restart") {
            if (hasValue) throw HostOptionError("option --no-restart takes no value");
            options.restart = false;
        } else if (name == "answers") {
            // ConfineRun comes before the replay is made from this file, and therefore adds it to
            // the readable paths.
            options.answers = Required(name, value, hasValue);
        } else if (name == "record") {
            options.record = Required(name, value, hasValue);
        } else if (name == "no-journal") {
            if (hasValue) throw HostOptionError("option --no-journal takes no value");
            options.journal = false;
        } else if (name == "dry-run") {
            if (hasValue) throw HostOptionError("option --dry-run takes no value");
            // With this set, StartHost prepares no removal of the machine directory, and a missing
            // script discards nothing.
            options.dryRun = true;
        } else if (name == "no-confine") {
            if (hasValue) throw HostOptionError("option --no-confine takes no value");
            options.confine = ConfineMode::Off;
        } else if (name == "confine") {
            const std::string mode = Required(name, value, hasValue);
            if (mode != "required") throw HostOptionError("option --confine takes required, not \"" + mode + "\"");
            // Without this mode ConfineRun reports a kernel that lacks Landlock and goes on; with
            // it, the run is refused. It shares its field with --no-confine, so the last of the
            // two on the command line counts.
            options.confine = ConfineMode::Required;
        } else if (name == "allow-write") {
            options.allowWrite.emplace_back(Required(name, value, hasValue));
        } else if (name == "help-viewer") {
            options.helpViewer = Required(name, value, hasValue);
        } else {
            // Quotes the whole argument, value included, as the user typed it.
            throw HostOptionError("unknown option \"" + argument + "\" (see --help)");
        }
    }
    return options;
}

// The last argument that is no switch wins: a.dat /X:1 b.dat gives b.dat, and /X:1 alone gives the
// default setup.dat.
std::string HostOptions::Script() const {
    std::string script = "setup.dat";
    for (const std::string& argument : scriptArguments)
        if (!IsSwitch(argument)) script = argument;
    return script;
}

// Keeps the order, the repeats and the leading character of each switch. An earlier script name
// that Script passed over does not appear here either.
std::vector<std::string> HostOptions::ScriptSwitches() const {
    std::vector<std::string> switches;
    for (const std::string& argument : scriptArguments)
        if (IsSwitch(argument)) switches.push_back(argument);
    return switches;
}

// The text is written by hand, so a new option, default or accepted value in ParseHostOptions has
// to be entered here too. The adjacent literals join into one string that ends with a line break.
std::string HostUsage() {
    return "usage: setup-engine [host options] [script] [/NAME:value | -NAME:value ...]\n"
           "\n"
           "Runs an installation script on an emulated Windows machine.\n"
           "\n"
           "The script (default D:\\setup.dat) shows its dialogs in a window or runs unattended;\n"
           "the machine is a directory laid out like a Wine prefix. The script's own arguments,\n"
           "/NAME:value or -NAME:value, set its variables.\n"
           "\n"
           "Options:\n"
           "  --machine=DIR         the machine directory, created with drive C: when missing\n"
           "                        or empty; a directory of other things is refused (default\n"
           "                        $SETUP_MACHINE, else ./machine)\n"
           "  --media=DIR           mounted as D:, where the program runs as D:\\SETUP.EXE\n"
           "                        (default: the current directory)\n"
           "  --drive=X:DIR         mount DIR as drive X (repeatable; A: and B: for floppies)\n"
           "  --drive=X:IMAGE[,IMAGE...]  put disk images in drive X, read-only: FAT floppy or\n"
           "                        hard-disk images, ISO 9660 CD images; with several, the first\n"
           "                        is in the drive and the Source Disk dialog changes to the next\n"
           "  --ui=auto|gui|headless  auto takes the window when a display is there (default auto)\n"
           "  --windows=95|nt4      the system the machine reports (default 95)\n"
           "  --exe-runner=CMD      runs Windows programs that the script starts, for example\n"
           "                        wine (words separated by blanks; default: none, such a\n"
           "                        program fails to start with error 193)\n"
           "  --no-progman          Program Manager is not running: the script's progman commands\n"
           "                        reach no one (the failure goes to the debug output) and the\n"
           "                        script goes on\n"
           "  --no-restart          the user may not restart the machine or log off (the\n"
           "                        script's restart button does nothing)\n"
           "  --answers=FILE        answer the dialogs and message boxes from FILE, written by\n"
           "                        --record; a dialog the file does not expect ends the run (1)\n"
           "  --record=FILE         write every dialog and message box answered into FILE\n"
           "  --help-viewer=CMD     shows help: CMD (words separated by blanks, no shell) is\n"
           "                        started with the help file's host path and the context number\n"
           "  --dry-run             run against a throwaway view of the machine (an overlay in a\n"
           "                        mount namespace of the run's own) and print the changes the\n"
           "                        run and its programs would make; the machine stays as it is,\n"
           "                        to its last time. Where no overlay can be mounted the view\n"
           "                        is a copy and programs are not started (set\n"
           "                        SETUP_DRY_RUN_VIEW=copy to choose the copy)\n"
           "  --no-journal          do not record the run in the machine's change journal\n"
           "                        (setup-machine DIR changes, undo)\n"
           "  --no-confine          do not confine the run (see below)\n"
           "  --confine=required    refuse to run (exit code 2) where the kernel cannot confine it\n"
           "  --allow-write=DIR     the confined run and its programs may also write beneath DIR\n"
           "                        (repeatable)\n"
           "  --help                shows this help\n"
           "  --version             shows the program's name and version\n"
           "Where the kernel offers Landlock, the run confines itself before the script's first\n"
           "line, and every program it starts inherits that: it writes only beneath the machine,\n"
           "the run's temporary directory, the directory of --record's file and each\n"
           "--allow-write; it reads the media, the drives, the answers file and the system's\n"
           "read-only trees; started programs get no TCP but the X display's port. A refused\n"
           "access is error 5 (access denied), and one line per path on standard error.\n"
           "\n"
           "Environment:\n"
           "  SETUP_MACHINE         the machine directory when --machine is not given\n"
           "  SETUP_DRY_RUN_VIEW    copy: the view of a dry run is a copy, not an overlay\n"
           "\n"
           "Exit status:\n"
           "  0   after exit\n"
           "  1   after a fatal error or a cancel\n"
           "  2   when the options or the machine are unusable\n"
           "A restart from the script's closing dialog ends the run with 0 after carrying out the\n"
           "machine's pending renames, as setup-machine DIR restart does.\n"
           "\n"
           "Files:\n"
           "  DIR/drive_c           drive C: of the machine DIR\n"
           "  DIR/registry.db       its registry\n"
           "  DIR/journal/journal.db  its change journal (setup-machine DIR runs, changes, undo)\n"
           "\n"
           "Examples:\n"
           "  setup-engine --machine=./machine --media=/media/cdrom --ui=headless\n"
           "      Installs from the CD unattended: every box takes its default button.\n"
           "  setup-engine --machine=./machine --drive=A:disk1.img,disk2.img --record=run.ini\n"
           "      Installs from two floppy images in drive A: and writes the answers given.\n"
           "  setup-engine --machine=./machine --dry-run --ui=headless --answers=run.ini\n"
           "      Shows what the run would change, answering from run.ini.\n"
           "\n"
           "See also:\n"
           "  setup-machine(1), bunch(1), screenshots(1)\n";
}

}  // namespace platform::host
