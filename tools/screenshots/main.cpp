// Writes PNG screenshots of the main window and of every dialog template of the program,
// rendered by the Qt backend on the offscreen platform, so anyone can see what a user sees:
// the engine runs as setup-engine runs it (its control classes, its main window) and each
// dialog is opened by its own class and filled from a media directory and script variables.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "buildinfo/Version.h"
#include "engine/SetupApp.h"
#include "engine/VariableTable.h"
#include "platform/diskimage/DiskImageDrive.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/gui/qt/QtPeer.h"
#include "platform/kernel/Machine.h"
#include "resources/Resources.h"
#include "tools/screenshots/BoxReporter.h"
#include "tools/screenshots/FilledDialog.h"
#include "tools/screenshots/SampleMedia.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace gui = platform::gui;

namespace {

// Several values in this text are set elsewhere and have to be changed together with it: the
// window size and the defaults of DST, SRC and MAILDIR in TakeScreenshots, and the bar's 40
// percent in kCopyPercent.
constexpr const char kUsage[] =
    "usage: screenshots DIR [--media=MEDIA] [--drive=X:IMAGE[,IMAGE...]]... [/NAME:value | -NAME:value ...]\n"
    "\n"
    "Draws the main window and every dialog of setup-engine as PNG images.\n"
    "\n"
    "Writes DIR/main-window.png (the main window at 1024 x 768, its picture drawn) and one\n"
    "DIR/<template>.png per dialog template of the program (\"#108\" is written 108.png),\n"
    "each dialog opened by the class the engine opens it with and filled as the engine\n"
    "fills it, over the main window. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM\n"
    "says otherwise; DIR is created when missing. DIR comes before the variables: an\n"
    "absolute DIR begins with \"/\" too.\n"
    "\n"
    "What the dialogs show comes from a media directory (drive D:) and script variables:\n"
    "  the options dialogs   the components of [<edition>.opts] in instinfo.ini with their\n"
    "                        sizes (MINI_INSTALL_OPTIONS shows MINI, RETAIL_... RETAIL)\n"
    "  WELCOME               the text after the label \"welcome\" in setup.dat\n"
    "  INSTALL_COMPLETE      the text after the label \"done\" in setup.dat\n"
    "  CONFIRM_DEST          DST and what exists there\n"
    "  PELIMAR_MAIL_DIR      MAILDIR\n"
    "  #108 (Copy Files)     the first plain file of the edition's first component, from\n"
    "                        SRC to its destination, the bar at 40 percent\n"
    "  #109 (Source Disk)    the first file in [disks] of instinfo.ini on another disk than\n"
    "                        the first file, with its disk title; with \"&Next disk\" when\n"
    "                        SRC's drive holds several disk images (--drive, /SRC:A:\\)\n"
    "\n"
    "The machine is a new one in a temporary directory, removed at the end. A message box\n"
    "the engine shows (media that does not fit a dialog) is written to standard error.\n"
    "\n"
    "Options:\n"
    "  --media=MEDIA   the directory holding setup.dat and instinfo.ini (the first disk of\n"
    "                  a product, e.g. the demo's disk1); default: a built-in sample\n"
    "  --drive=X:IMAGE[,IMAGE...]\n"
    "                  puts disk images in drive X, as setup-engine does (repeatable)\n"
    "  /NAME:value     sets a script variable, as setup-engine takes it (texts use them);\n"
    "                  unless given, DST is C:\\MORVANE, SRC D:\\, MAILDIR C:\\PELIMAR\n"
    "  --help          shows this help\n"
    "  --version       shows the program's name and version\n"
    "\n"
    "Environment:\n"
    "  QT_QPA_PLATFORM   the Qt platform that draws (default offscreen)\n"
    "\n"
    "Exit status:\n"
    "  0   every image was written and no box was shown\n"
    "  1   otherwise\n"
    "  2   a wrong command line or a media directory without setup.dat\n"
    "\n"
    "Examples:\n"
    "  screenshots shots --media=build/examples/demo/disk1\n"
    "      Draws the dialogs as the demo's first disk fills them into ./shots.\n"
    "\n"
    "See also:\n"
    "  setup-engine(1)\n";

// directory and media stay as typed, while the image paths in drives are already absolute.
struct CommandLine {
    fs::path directory;
    std::optional<fs::path> media;
    platform::diskimage::ImageMounts drives;
    // The /NAME:value and -NAME:value switches, for the engine.
    std::vector<std::string> variables;
};

// Gives nothing for a wrong command line, and main then prints the usage. The "--" tests come
// before the one for DIR, so options may stand before or after it, but a DIR that begins with "--"
// is not accepted.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    bool haveDirectory = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "--media=" is 8 characters long, so an empty value fails this test and is rejected by
        // the "--" branch below.
        if (argument.starts_with("--media=") && argument.size() > 8) {
            line.media = argument.substr(8);
        } else if (argument.starts_with("--drive=") && argument.size() > 11 && argument[9] == ':') {
            // The prefix fills positions 0 to 7, so the letter is at 8, the colon at 9 and the
            // list starts at 10. "--drive=a:one.img,two.img" gives drive A two images in that
            // order, and a second option for the same drive adds to its list.
            std::vector<fs::path>& images = line.drives[static_cast<char>(std::toupper(argument[8]))];
            std::stringstream list(argument.substr(10));
            for (std::string image; std::getline(list, image, ',');) images.push_back(fs::absolute(image));
        } else if (argument.starts_with("--")) {
            return std::nullopt;
        } else if (!haveDirectory) {
            // The first: an absolute DIR begins with "/" as a switch does.
            line.directory = argument;
            haveDirectory = true;
        } else if ((argument.starts_with("/") || argument.starts_with("-")) &&
                   argument.find(':') != std::string::npos) {
            // The switch is kept whole, with its "/" or "-", because the engine takes it apart
            // itself.
            line.variables.push_back(argument);
        } else {
            return std::nullopt;
        }
    }
    if (!haveDirectory) return std::nullopt;
    return line;
}

// Handling one event can post others, such as a layout followed by a paint, so the queue is run
// several times before a picture is taken. This does not wait: with an empty queue it returns at
// once.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The widget is drawn into a pixmap, so nothing has to be visible on a real screen. Written paths
// go to standard output and failures to standard error, which keeps the output a plain list of
// images.
bool Save(gui::Window* window, const fs::path& file) {
    QWidget* widget = gui::WidgetOf(window);
    if (!widget || !widget->grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "screenshots: cannot write \"%s\"\n", file.string().c_str());
        return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
}

// Two templates must not end up with the same name, or the later picture would replace the earlier
// one. "#108" becomes 108.png and WELCOME becomes WELCOME.png.
std::string FileName(const gui::DialogTemplate& dialogTemplate) {
    std::string name = gui::TemplateName(dialogTemplate);
    if (name.starts_with("#")) name.erase(0, 1);
    return name + ".png";
}

// Tests whether the variable exists, not what it holds, so a value given on the command line is
// kept even when it is empty.
void SetUnlessGiven(const std::string& name, const std::string& value) {
    engine::VariableTable& variables = engine::Variables();
    if (variables.FindVar(name) == nullptr) variables.SetVar(name, value);
}

// A new machine in a temporary directory with the media as D:, the program D:\SETUP.EXE, and
// the drives that hold disk images.
fs::path OpenMachine(const std::optional<fs::path>& media, const platform::diskimage::ImageMounts& drives) {
    std::string pattern = (fs::temp_directory_path() / "screenshots-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern holds
    // the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
    const fs::path root = pattern;
    fs::path mediaDirectory = root / "media";
    if (media) {
        // Media given by the user is mounted where it lies, outside root, so removing root at the
        // end does not delete it. The sample is written below root and goes with it.
        mediaDirectory = fs::absolute(*media);
    } else {
        fs::create_directories(mediaDirectory);
        screenshots::WriteSampleMedia(mediaDirectory);
    }
    platform::kernel::MachineOptions options;
    options.directory = root / "machine";
    options.mounts['D'] = mediaDirectory;
    platform::kernel::Machine::Open(options);
    platform::diskimage::OpenImageDrives(drives);
    return root;
}

// The engine started as setup-engine starts it, with its main window at the size of a
// common screen; then every template. True when every image was written.
bool TakeScreenshots(const CommandLine& line) {
    // Declared before the application that receives it, and therefore destroyed after it.
    app::SetupSubsystems subsystems;
    engine::SetupApp application(line.variables, app::CommandTable(), subsystems);
    if (!application.InitInstance()) return false;
    // The defaults come after InitInstance: the switches must already be in the variable table for
    // SetUnlessGiven to see them, and INSTDIR is read here. An INSTDIR of "D:" gives an SRC of
    // "D:\".
    SetUnlessGiven("DST", "C:\\MORVANE");
    SetUnlessGiven("SRC", engine::Variables().GetVar("INSTDIR") + "\\");
    SetUnlessGiven("MAILDIR", "C:\\PELIMAR");

    bool ok = true;
    gui::Window* mainWindow = application.MainWindow();
    mainWindow->ShowWindow(gui::SW_SHOWNORMAL);
    mainWindow->MoveWindow(gui::Rect{0, 0, 1024, 768});
    Settle();
    // Save stands to the left of &&, so it runs even after an earlier failure; the other way
    // round, the first failure would stop all later pictures.
    ok = Save(mainWindow, line.directory / "main-window.png") && ok;

    for (std::size_t i = 0; i < resources::generated::kDialogCount; ++i) {
        const gui::DialogTemplate& dialogTemplate = resources::generated::kDialogs[i];
        // Lives for one pass of the loop. Its destructor closes the dialog and restores VOL_NAME
        // before the next template opens, also when the pass ends with continue.
        screenshots::FilledDialog dialog(dialogTemplate);
        if (dialog.Window() == nullptr) {
            std::fprintf(stderr, "screenshots: cannot create dialog %s\n", gui::TemplateName(dialogTemplate).c_str());
            ok = false;
            continue;
        }
        Settle();
        ok = Save(dialog.Window(), line.directory / FileName(dialogTemplate)) && ok;
    }
    // Lets events left over from the last dialog run while the main window still exists.
    Settle();
    mainWindow->DestroyWindow();
    application.ExitInstance();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::fputs(buildinfo::VersionLine("screenshots").c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::optional<CommandLine> line = ParseCommandLine(argc, argv);
    if (!line) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Checked before DIR is created, so a wrong media path leaves nothing behind.
    if (line->media && !fs::is_regular_file(*line->media / "setup.dat")) {
        std::fprintf(stderr, "screenshots: \"%s\" holds no setup.dat\n", line->media->string().c_str());
        return 2;
    }
    std::error_code error;
    // A directory that already exists is no error here. The error code form reports a failure
    // without throwing, as this stands outside the try block.
    fs::create_directories(line->directory, error);
    if (error) {
        std::fprintf(stderr, "screenshots: cannot create \"%s\": %s\n", line->directory.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    // Declared outside the try block because the clean-up at the end needs it.
    fs::path root;
    try {
        root = OpenMachine(line->media, line->drives);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "screenshots: %s\n", failure.what());
        return 1;
    }
    // The last argument, 0, keeps a value the user has already set. This must come before the
    // backend is created, since Qt chooses its platform when the application object is made.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt sees only the program's name: the variables are not its options.
    int qtArgc = 1;
    // Qt needs the argument count and array to stay valid as long as its application object lives.
    // Both belong to main, and qtArgc is declared before backend, so it outlives it.
    auto backend = std::make_unique<screenshots::BoxReporter>(gui::CreateQtBackend(qtArgc, argv));
    // Only a plain pointer is handed over and the unique_ptr here stays the owner, so the backend
    // has to be uninstalled below before it is destroyed.
    gui::InstallBackend(backend.get());
    const bool ok = TakeScreenshots(*line);
    const bool boxShown = backend->Boxes() > 0;
    gui::InstallBackend(nullptr);
    // Runs after TakeScreenshots has returned and its engine is gone. A failure to remove the
    // directory does not change the exit status.
    fs::remove_all(root, error);
    // A box counts as a failure even when each image was saved, as the pictures may then show a
    // dialog that was not filled properly.
    return ok && !boxShown ? 0 : 1;
}
