// The application object of the setup engine: start-up, one unit of work per idle call,
// and the end of the run.
#pragma once

#include "engine/Command.h"
#include "engine/RunState.h"
#include "engine/Subsystems.h"
#include "platform/gui/Application.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gui {
class Window;
}

namespace engine {

class SetupApp : public platform::gui::Application, public RunState {
public:
    // The arguments are those of the script (host options already taken off); the
    // command table is the one the command map is built from; the subsystems start and
    // stop with the application.
    SetupApp(std::vector<std::string> arguments, std::span<const CommandEntry> commandTable, Subsystems& subsystems);
    ~SetupApp() override;

    static SetupApp* Instance();

    bool InitInstance() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;

private:
    std::string ChooseScriptPath() const;

    std::vector<std::string> arguments_;
    std::span<const CommandEntry> commandTable_;
    Subsystems& subsystems_;
    std::unique_ptr<platform::gui::Window> mainWindow_;
};

}  // namespace engine
