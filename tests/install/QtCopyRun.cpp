/*
 * Plays a whole setup run inside the test process, with timers standing in for the user while the
 * engine's message loop holds the thread. A test first lays out its files and fills answers_ or
 * driveAImages_, then calls Run, which writes the script, opens the machine and starts the
 * application. During the loop the test's watch callback reads the windows through CopyDialog,
 * ViewOf and VisibleWindow, while AnswerBox uses up answers_ and fills boxes_. app_ is set only
 * for the length of the run, and the lookups that start from the application rely on it.
 */
#include "QtCopyRun.h"

#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "engine/SetupApp.h"
#include "install/CopyFilesDialog.h"
#include "platform/diskimage/DiskImageDrive.h"
#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/gui/qt/QtPeer.h"
#include "platform/kernel/Machine.h"
#include "resources/ResourceIds.h"
#include "ui/Thermometer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace install::test {

namespace fs = std::filesystem;
namespace gui = platform::gui;

namespace {

// Far beyond any run of these tests; only a fault that leaves the run waiting reaches it.
constexpr std::chrono::seconds kGiveUpAfter(30);

// Binary mode keeps the bytes as given, so sizes match those in the log. The temporary stream
// closes at the end of its statement, before the caller goes on.
void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A null widget or one that is not a label gives an empty string, the same as an empty label.
std::string LabelText(QWidget* widget) {
    auto* label = qobject_cast<QLabel*>(widget);
    return label != nullptr ? label->text().toStdString() : std::string();
}

}  // namespace

void QtCopyRun::SetUp() {
    // The process id keeps test processes running side by side apart; what an earlier process with
    // the same id left behind is removed first.
    root_ = fs::temp_directory_path() / ("qt-copy-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "media");
    fs::create_directories(root_ / "disk2");
}

void QtCopyRun::TearDown() {
    // The slow files go while the directory they were made in still exists.
    slowFiles_.clear();
    fs::remove_all(root_);
}

void QtCopyRun::Media(const std::string& relative, const std::string& content) const {
    WriteFile(Media(relative), content);
}

void QtCopyRun::Disk2(const std::string& relative, const std::string& content) const {
    WriteFile(Disk2(relative), content);
}

SlowFile& QtCopyRun::Slow(const std::string& relative, std::uint64_t size, std::chrono::milliseconds pause) {
    // Held by pointer so that a reference given out earlier stays valid when the vector grows: a
    // test may hold two slow files at once.
    slowFiles_.push_back(std::make_unique<SlowFile>(Media(relative), size, pause));
    return *slowFiles_.back();
}

std::vector<std::string> QtCopyRun::LogLines() const {
    std::ifstream in(C("setup.log"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline cuts at the line feed only, and binary mode leaves the carriage return in place.
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int QtCopyRun::Run(const std::vector<std::string>& lines, const std::function<void()>& watch) {
    std::string script = "logfile 'C:\\setup.log' 'w'\n";
    for (const std::string& line : lines) script += line + "\n";
    WriteFile(Media("setup.dat"), script + "exit\n");

    platform::kernel::MachineOptions options;
    options.directory = root_ / "machine";
    options.mounts['D'] = root_ / "media";
    // Drive A: is either the directory or the images, so the letter stays free here when images
    // follow.
    if (driveAImages_.empty()) options.mounts['A'] = root_ / "disk2";
    platform::kernel::Machine::Open(options);
    if (!driveAImages_.empty()) platform::diskimage::OpenImageDrives({{'A', driveAImages_}});

    // Qt needs argc and argv for as long as its application object lives, so they are declared
    // before the backend and outlast it.
    int argc = 1;
    char name[] = "install_qt_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<gui::Backend> backend = gui::CreateQtBackend(argc, argv);
    gui::InstallBackend(backend.get());
    app::SetupSubsystems subsystems;
    int exitCode = -1;
    {
        // This block ends the timers and then the application before the backend is taken out.
        engine::SetupApp application({}, app::CommandTable(), subsystems);
        app_ = &application;
        // Two timers: the watcher may be inside a box that its own click opened, and Qt does
        // not fire a timer again while its handler runs.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, watch);
        watcher.start(1);
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [this] { AnswerBox(); });
        answerer.start(1);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { GiveUp(); });
        guard.start(kGiveUpAfter);
        exitCode = application.Run();
        // Taken before app_ is cleared: VisibleDialogs needs it to tell the main window from a
        // dialog.
        dialogsAfterRun_ = VisibleDialogs();
        app_ = nullptr;
    }
    gui::InstallBackend(nullptr);
    return exitCode;
}

void QtCopyRun::AnswerBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // Recorded before the click, which closes the box.
    boxes_.push_back({box->windowTitle().toStdString() + ": " + box->text().toStdString(), VisibleDialogs()});
    QAbstractButton* button = box->defaultButton();
    if (!answers_.empty()) {
        for (QAbstractButton* candidate : box->buttons()) {
            // Button texts may carry a mnemonic mark: "&Yes" matches the answer "Yes".
            if (candidate->text().remove('&') == answers_.front()) button = candidate;
        }
        // An answer is used up by one box even if no button matched it; the default button is then
        // pressed.
        answers_.erase(answers_.begin());
    }
    if (button == nullptr) button = box->buttons().value(0);
    button->click();
}

void QtCopyRun::GiveUp() {
    ADD_FAILURE() << "the run did not end";
    // Released first, so that a read still waiting does not hold up the exit asked for next.
    for (const auto& slowFile : slowFiles_) slowFile->Release();
    app_->RequestExit();
    gui::PostQuitMessage(1);
}

install::CopyFilesDialog* QtCopyRun::CopyDialog() const {
    return app_ != nullptr ? dynamic_cast<install::CopyFilesDialog*>(app_->currentDialog) : nullptr;
}

CopyDialogView QtCopyRun::ViewOf(install::CopyFilesDialog& dialog) {
    CopyDialogView view;
    const QWidget* window = gui::WidgetOf(&dialog);
    view.visible = window != nullptr && window->isVisible();
    view.from = LabelText(gui::WidgetOf(dialog.GetDlgItem(resources::IDC_FROM)));
    view.to = LabelText(gui::WidgetOf(dialog.GetDlgItem(resources::IDC_TO)));
    gui::Window* bar = dialog.GetDlgItem(resources::IDC_THERMOMETER);
    // Read from the control itself, so a hidden bar still reports its position.
    if (const auto* thermometer = dynamic_cast<ui::Thermometer*>(bar)) view.barPosition = thermometer->Current();
    const QWidget* barWidget = gui::WidgetOf(bar);
    view.barVisible = barWidget != nullptr && barWidget->isVisible();
    return view;
}

std::vector<std::string> QtCopyRun::VisibleDialogs() const {
    const QWidget* mainWindow = app_ != nullptr ? gui::WidgetOf(app_->MainWindow()) : nullptr;
    std::vector<std::string> captions;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == mainWindow || qobject_cast<QMessageBox*>(window) != nullptr) continue;
        captions.push_back(window->windowTitle().toStdString());
    }
    // Qt promises no order for its top-level widgets; sorting lets tests compare whole lists.
    std::sort(captions.begin(), captions.end());
    return captions;
}

QWidget* QtCopyRun::VisibleWindow(const QString& caption) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == caption && qobject_cast<QMessageBox*>(window) == nullptr)
            return window;
    }
    return nullptr;
}

QWidget* QtCopyRun::ControlWidget(QWidget& dialogWindow, int id) {
    // Control ids belong to the gui window, so the way leads from the Qt widget to that window and
    // back to the control's widget.
    const gui::Window* dialog = gui::WindowOfWidget(&dialogWindow);
    return dialog != nullptr ? gui::WidgetOf(dialog->GetDlgItem(id)) : nullptr;
}

}  // namespace install::test
