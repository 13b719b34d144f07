// The engine started as setup-engine starts it (main window, control classes, picture) on
// the headless backend, with helpers that open script dialogs as the dialog command does.
#pragma once

#include "engine/EngineFixture.h"
#include "engine/Token.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DialogTemplate.h"
#include "ui/InstallDialog.h"
#include "ui/SetupFrame.h"
#include "ui/UiCommands.h"

#include <string>
#include <vector>

namespace ui::testing {

// The user interface started as setup-engine starts it: the control classes and the frame.
class UiSubsystems : public engine::Subsystems {
public:
    void Start() override { RegisterControlClasses(); }
    std::unique_ptr<platform::gui::Window> CreateMainWindow() override { return std::make_unique<SetupFrame>(); }
};

// An engine with the user interface's commands, control classes and frame, not yet started.
class UiEngineFixture : public engine::testing::EngineFixture {
protected:
    std::span<const engine::CommandEntry> CommandSlice() override {
        static const std::vector<engine::CommandEntry> table = [] {
            std::vector<engine::CommandEntry> all;
            for (auto slice : {engine::EngineCommands(), UiCommands()})
                all.insert(all.end(), slice.begin(), slice.end());
            return all;
        }();
        return table;
    }
    engine::Subsystems& AppSubsystems() override { return subsystems_; }

private:
    UiSubsystems subsystems_;
};

class UiFixture : public UiEngineFixture {
protected:
    void SetUp() override {
        UiEngineFixture::SetUp();
        WriteFile(Media() / "setup.dat", "exit\n");
        App().InitInstance();
        Reports();
    }

    void TearDown() override {
        // Script dialogs are top-level windows of their own: they go before the main window.
        while (auto* dialog = dynamic_cast<platform::gui::Window*>(App().currentDialog)) {
            if (!dialog->IsWindow()) break;
            dialog->DestroyWindow();
        }
        UiEngineFixture::TearDown();
    }

    // A script dialog of class T made and shown as the dialog command makes it, from the
    // template with the help context, waiting.
    template <typename T = InstallDialog>
    T* Open(const std::string& templateName, int helpContext = 0) {
        auto* dialog = new T;
        dialog->templateName = templateName;
        dialog->helpContext = helpContext;
        dialog->CreateModeless();
        dialog->BeginWait();
        App().currentDialog = dialog;
        return dialog;
    }

    // As ‘dialog "CLASS" ARGUMENTS’ opens it: the arguments parsed by the class itself.
    template <typename T>
    T* OpenWith(const std::string& arguments) {
        auto* dialog = new T;
        const engine::TokenList tokens = engine::TokenizeScriptLine(arguments);
        EXPECT_TRUE(dialog->ParseArgs(tokens.data()).IsNext());
        dialog->CreateModeless();
        dialog->BeginWait();
        App().currentDialog = dialog;
        return dialog;
    }

    platform::gui::Window& Main() { return *App().MainWindow(); }
};

}  // namespace ui::testing
