/*
 * Routes change notifications from the directory edit through a command map to a handler that
 * builds a path from the current text and shows its status number in the disk space label. Ids the
 * map does not handle go on to the base dialog.
 */
#include "ui/CheckPathTest.h"

#include "engine/Path.h"
#include "platform/gui/CommandMap.h"
#include "resources/ResourceIds.h"
#include "ui/SetItemText.h"

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass CheckPathTest::classCheckPathTest = {
    "CheckPathTest", sizeof(CheckPathTest), &InstallDialog::classInstallDialog, &gui::CreateByName<CheckPathTest>};

namespace {

const gui::ClassRegistration registration(CheckPathTest::classCheckPathTest);

constexpr gui::CommandEntry<CheckPathTest> kCommandMap[] = {
    gui::OnNotify(gui::EN_CHANGE, resources::IDC_DIRECTORY, &CheckPathTest::OnPathChanged),
};

}  // namespace

bool CheckPathTest::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<CheckPathTest>(*this, kCommandMap, id, notifyCode) ||
           InstallDialog::OnCmdMsg(id, notifyCode);
}

void CheckPathTest::OnPathChanged() {
    // The path is built afresh from the edit for each notification, so half-typed text is judged
    // as it stands.
    engine::Path path(GetDlgItemText(resources::IDC_DIRECTORY));
    SetItemText(*this, resources::IDC_DISK_AVAILABLE, "%d", {path.PathStatus()});
}

}  // namespace ui
