// The start-up and shut-down steps of the subsystems above the engine. The program's
// composition supplies them; a bare engine (as its own tests run it) has none.
#pragma once

#include "platform/gui/Window.h"

#include <memory>
#include <string>

namespace engine {

class Subsystems {
public:
    virtual ~Subsystems() = default;

    // Before the main window: the window classes of the custom controls, the built-in profiles.
    virtual void Start() {}
    // The main window; none gives the engine a plain frame without a picture.
    virtual std::unique_ptr<platform::gui::Window> CreateMainWindow() { return nullptr; }
    // After the script has been loaded: the installation information profile beside it
    // and the empty copy list.
    virtual void ScriptLoaded(const std::string& instInfoPath) { (void)instInfoPath; }
    // At the end of the run: releases what Start and ScriptLoaded made.
    virtual void Stop() {}
};

}  // namespace engine
