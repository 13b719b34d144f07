#include "ui/SetupFrame.h"

#include "ui/CancelQuestion.h"

#include "engine/SetupApp.h"
#include "engine/StringTable.h"
#include "platform/gui/Painter.h"
#include "resources/Resources.h"

namespace ui {

namespace gui = platform::gui;

namespace {

constexpr int kTitle = 18;
constexpr int kIconId = 101;
constexpr int kHelpCommand = 57669;
constexpr int kHelpButton = 1000;

}  // namespace

SetupFrame::SetupFrame() {
    const int x = gui::GetSystemMetrics(gui::SM_CXSCREEN) / 6;
    const int y = gui::GetSystemMetrics(gui::SM_CYSCREEN) / 6;
    CreateFrame(engine::LoadString(kTitle), gui::WS_OVERLAPPEDWINDOW, gui::Rect{x, y, 5 * x, 5 * y},
                resources::FindResource("ICON", kIconId));
}

void SetupFrame::OnClose() {
    if (ConfirmCancel(this)) {
        if (engine::SetupApp* app = engine::SetupApp::Instance()) app->RequestExit();
    }
}

bool SetupFrame::OnCommand(int id, int notifyCode) {
    if (id != kHelpCommand) return Window::OnCommand(id, notifyCode);
    engine::SetupApp* app = engine::SetupApp::Instance();
    if (app != nullptr && app->currentDialog != nullptr) {
        // The accelerator flag in the notification code, as F1 delivers it.
        app->currentDialog->OnCommand(kHelpButton, 1);
    }
    return true;
}

void SetupFrame::OnPaint(gui::Painter& painter) {
    const engine::SetupApp* app = engine::SetupApp::Instance();
    if (app == nullptr) return;
    const gui::Rect client = GetClientRect();
    app->picture.Draw(painter, client.left, client.top, client.right, client.bottom);
}

}  // namespace ui
