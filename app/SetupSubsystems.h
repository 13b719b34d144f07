// The subsystems of setup-engine started and stopped in the order the application object needs.
#pragma once

#include "engine/Subsystems.h"

namespace app {

class SetupSubsystems : public engine::Subsystems {
public:
    void Start() override;
    std::unique_ptr<platform::gui::Window> CreateMainWindow() override;
    void ScriptLoaded(const std::string& instInfoPath) override;
    void Stop() override;
};

}  // namespace app
