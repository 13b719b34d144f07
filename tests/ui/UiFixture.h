// The engine started as setup-engine starts it (main window, control classes, picture) on
// the headless backend, with helpers that open script dialogs as the dialog command does.
#pragma once

#include "engine/EngineFixture.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/DialogTemplate.h"
#include "ui/InstallDialog.h"

#include <string>

namespace ui::testing {

class UiFixture : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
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
        EngineFixture::TearDown();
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

    platform::gui::Window& Main() { return *App().MainWindow(); }
};

}  // namespace ui::testing
