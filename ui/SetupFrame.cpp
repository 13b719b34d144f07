/*
 * The main window: it shows the picture, asks the cancel question when closed and hands the help
 * command to the current dialog.
 */
#include "ui/SetupFrame.h"

#include "ui/CancelQuestion.h"

#include "engine/RunState.h"
#include "engine/StringTable.h"
#include "platform/gui/Painter.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace ui {

namespace gui = platform::gui;

SetupFrame::SetupFrame() {
    // Loaded before the window exists, so the first paint already has it.
    picture_.LoadFromResource(resources::IDR_PICTURE);
    // On a screen of 1920 by 1080, x is 320 and y is 180, and the frame runs from 320,180 to
    // 1600,900, two thirds of each side.
    const int x = gui::GetSystemMetrics(gui::SM_CXSCREEN) / 6;
    const int y = gui::GetSystemMetrics(gui::SM_CYSCREEN) / 6;
    CreateFrame(engine::LoadString(resources::IDS_TITLE), gui::WS_OVERLAPPEDWINDOW, gui::Rect{x, y, 5 * x, 5 * y},
                resources::FindResource("ICON", resources::IDI_SETUP));
}

void SetupFrame::OnClose() {
    // After No nothing happens and the window stays open.
    if (ConfirmCancel(this)) {
        if (engine::RunState* run = engine::CurrentRun()) run->RequestExit();
    }
}

bool SetupFrame::OnCommand(int id, int notifyCode) {
    if (id != gui::ID_HELP_COMMAND) return Window::OnCommand(id, notifyCode);
    engine::RunState* run = engine::CurrentRun();
    if (run != nullptr && run->currentDialog != nullptr) {
        // The accelerator flag in the notification code, as F1 delivers it.
        run->currentDialog->OnCommand(resources::IDC_HELP_BUTTON, 1);
    }
    // The help command counts as handled even when no dialog is open.
    return true;
}

void SetupFrame::OnPaint(gui::Painter& painter) {
    const gui::Rect client = GetClientRect();
    picture_.Draw(painter, client.left, client.top, client.right, client.bottom);
}

}  // namespace ui
