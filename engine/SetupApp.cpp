#include "engine/SetupApp.h"

#include "config/ProfileTable.h"
#include "engine/CommandMap.h"
#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/Process.h"
#include "engine/RunStep.h"
#include "engine/VariableTable.h"
#include "platform/gui/Window.h"
#include "platform/kernel/System.h"
#include "ui/ControlClassMap.h"
#include "ui/SetupFrame.h"
#include "ui/SpinControl.h"
#include "ui/Thermometer.h"

namespace engine {

namespace {

SetupApp* instance = nullptr;

std::string ApplicationName() {
    return Path(platform::kernel::GetModuleFileName()).SelectParts("n");
}

}  // namespace

SetupApp::SetupApp(std::vector<std::string> arguments, std::span<const CommandEntry> commandTable)
    : Application(ApplicationName()), arguments_(std::move(arguments)), commandTable_(commandTable) {
    instance = this;
}

SetupApp::~SetupApp() {
    if (instance == this) instance = nullptr;
}

SetupApp* SetupApp::Instance() { return instance; }

bool SetupApp::InitInstance() {
    platform::kernel::SetErrorMode(platform::kernel::SEM_FAILCRITICALERRORS);
    ui::RegisterControlClass(platform::gui::WindowClass{"THERMO", 0, {}}, ui::Thermometer::classThermometer);
    ui::RegisterControlClass(platform::gui::WindowClass{"KRTSPIN", platform::gui::IDC_ARROW, {}},
                             ui::SpinControl::classSpinControl);
    currentDialog = nullptr;
    currentProcess = nullptr;
    exitRequested = false;
    debugMode = 0;
    logFile.reset();
    picture.LoadFromResource(101);

    config::Profiles().EnterBuiltIns();
    config::Profiles().Find("systemini")->SetPath("system.ini");

    mainWindow_ = std::make_unique<ui::SetupFrame>();
    SetMainWindow(mainWindow_.get());
    mainWindow_->ShowWindow(platform::gui::SW_SHOWMAXIMIZED);

    Variables().InitVars(arguments_);
    Commands().Build(commandTable_);

    script = std::make_unique<ScriptFile>();
    const std::string scriptPath = ChooseScriptPath();
    script->Load(scriptPath);
    script->UpdateChecksum(scriptPath);

    Path instInfo(scriptPath);
    instInfo.StripComponents(1);
    instInfo.AppendComponent("instinfo.ini");
    config::Profiles().Find("instinfoini")->SetPath(instInfo.Text());
    Variables().SetVar("INSTINFO", instInfo.Text());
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
    logFile.reset();
    script.reset();
    config::Profiles().ReleaseOwned();
    return exitCode;
}

void SetupApp::ShowHelp(unsigned command, unsigned long data) {
    if (MainWindow() == nullptr || helpFile.empty()) return;
    platform::gui::WinHelp(MainWindow(), helpFile, command, data);
}

}  // namespace engine
