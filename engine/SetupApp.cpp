#include "engine/SetupApp.h"

#include "engine/CommandMap.h"
#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/Process.h"
#include "engine/RunStep.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Window.h"
#include "platform/kernel/System.h"

namespace engine {

namespace {

SetupApp* instance = nullptr;

std::string ApplicationName() { return Path(platform::kernel::GetModuleFileName()).SelectParts("n"); }

// The main window of an engine without a user interface of its own.
std::unique_ptr<platform::gui::Window> CreatePlainFrame() {
    auto frame = std::make_unique<platform::gui::Window>();
    frame->CreateFrame(ApplicationName(), platform::gui::WS_OVERLAPPEDWINDOW, platform::gui::Rect{0, 0, 640, 480}, {});
    return frame;
}

}  // namespace

SetupApp::SetupApp(std::vector<std::string> arguments, std::span<const CommandEntry> commandTable,
                   Subsystems& subsystems)
    : Application(ApplicationName()),
      arguments_(std::move(arguments)),
      commandTable_(commandTable),
      subsystems_(subsystems) {
    instance = this;
}

SetupApp::~SetupApp() {
    if (instance == this) instance = nullptr;
}

SetupApp* SetupApp::Instance() { return instance; }

bool SetupApp::InitInstance() {
    platform::kernel::SetErrorMode(platform::kernel::SEM_FAILCRITICALERRORS);
    Reset();
    subsystems_.Start();

    mainWindow_ = subsystems_.CreateMainWindow();
    if (mainWindow_ == nullptr) mainWindow_ = CreatePlainFrame();
    SetMainWindow(mainWindow_.get());
    mainWindow_->ShowWindow(platform::gui::SW_SHOWMAXIMIZED);

    Variables().InitVars(arguments_);
    Commands().Build(commandTable_);

    script = std::make_unique<ScriptFile>();
    const std::string scriptPath = ChooseScriptPath();
    script->Load(scriptPath);
    script->UpdateChecksum(scriptPath);

    Path instInfo(scriptPath);
    // A script named without its directory lies in the current one: so does instinfo.ini.
    instInfo.MakeAbsolute(0);
    instInfo.StripComponents(1);
    instInfo.AppendComponent("instinfo.ini");
    Variables().SetVar("INSTINFO", instInfo.Text());
    subsystems_.ScriptLoaded(instInfo.Text());
    return true;
}

std::string SetupApp::ChooseScriptPath() const {
    Path path;
    bool named = false;
    for (const std::string& argument : arguments_) {
        if (!argument.empty() && argument[0] != '/' && argument[0] != '-') {
            path.Assign(argument);
            named = true;
        }
    }
    if (!named) {
        path.Assign(Variables().GetVar("INSTDIR"));
        path.AppendComponent("setup.dat");
    }
    return path.Text();
}

bool SetupApp::OnIdle(long count) {
    if (Application::OnIdle(count)) return true;
    if (currentDialog != nullptr && platform::gui::GetFocus() == MainWindow()) platform::gui::SetFocus(currentDialog);
    if (exitRequested) {
        if (platform::gui::Window* mainWindow = MainWindow()) mainWindow->DestroyWindow();
        platform::gui::PostQuitMessage(1);
        return false;
    }
    if (currentProcess != nullptr) return currentProcess->Step() != 0;
    return RunStep();
}

int SetupApp::ExitInstance() {
    // A reported error ends the run as a failure even when a command in the same step
    // closed the main window the orderly way.
    int exitCode = Application::ExitInstance();
    if (exitRequested) exitCode = 1;
    ShowHelp(platform::gui::HELP_QUIT, 0);
    // The windows go before the run they show: a dialog that a signal left open gives its
    // state back to a copy list and a log that still exist.
    if (platform::gui::Window* mainWindow = MainWindow()) {
        mainWindow->DestroyWindow();
        // The main window's end posts a quit that this run, already over, does not need.
        (void)platform::gui::MessageQueue::Current().TakeQuit();
    }
    logFile.reset();
    script.reset();
    copyList.reset();
    subsystems_.Stop();
    return exitCode;
}

}  // namespace engine
