/*
 * Passes the engine's start, window, script-loaded and stop calls on to the ui, config and install
 * code, and keeps no state of its own.
 */
#include "app/SetupSubsystems.h"

#include "config/ConfigCommands.h"
#include "install/CopyList.h"
#include "ui/SetupFrame.h"
#include "ui/UiCommands.h"

namespace app {

void SetupSubsystems::Start() {
    ui::RegisterControlClasses();
    config::StartProfiles();
}

std::unique_ptr<platform::gui::Window> SetupSubsystems::CreateMainWindow() {
    return std::make_unique<ui::SetupFrame>();
}

void SetupSubsystems::ScriptLoaded(const std::string& instInfoPath) {
    config::SetInstallationInfo(instInfoPath);
    install::ResetCopyList();
}

// Ends only the profiles; the control classes are not touched here.
void SetupSubsystems::Stop() { config::StopProfiles(); }

}  // namespace app
