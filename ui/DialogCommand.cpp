/*
 * Turns one script line into an open dialog that holds the script back. DialogCommand looks the
 * class name up in the table below, creates the object by its run-time class, lets it parse its
 * own arguments, creates the window and starts the wait. The steps must keep that order, because
 * the window needs the parsed template name and the wait is only for a window that exists.
 */
#include "ui/DialogCommand.h"

#include "engine/RunState.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"
#include "ui/CheckPathTest.h"
#include "ui/ConfirmDestination.h"
#include "ui/DestinationDirectories.h"
#include "ui/InstallDialog.h"
#include "ui/QuickInput.h"
#include "ui/TextDialog.h"

namespace ui {

namespace kernel = platform::kernel;

namespace {

// The script dialog classes.
const platform::gui::RuntimeClass* const kDialogClasses[] = {
    &InstallDialog::classInstallDialog,
    &QuickInput::classQuickInput,
    &DestinationDirectories::classDestinationDirectories,
    &TextDialog::classTextDialog,
    &ConfirmDestination::classConfirmDestination,
    &CheckPathTest::classCheckPathTest,
};

}  // namespace

const platform::gui::RuntimeClass* FindDialogClass(std::string_view name) {
    for (const platform::gui::RuntimeClass* record : kDialogClasses) {
        if (kernel::EqualsIgnoreCase(record->className, name)) return record;
    }
    return nullptr;
}

engine::CommandResult DialogCommand(engine::TokenPos position) {
    if (!position->IsString()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const platform::gui::RuntimeClass* dialogClass = FindDialogClass(position->text);
    if (dialogClass == nullptr) return engine::CommandResult::Code(resources::IDS_CLASS_NOT_FOUND);
    // The cast is unchecked, so a class added to kDialogClasses must derive from InstallDialog.
    auto* dialog = static_cast<InstallDialog*>(dialogClass->CreateObject());
    // ParseArgs is virtual: QuickInput, for one, reads a variable name after the common arguments.
    const engine::CommandResult result = dialog->ParseArgs(position + 1);
    if (!result.IsNext()) {
        // The destructor also gives currentDialog back to the dialog before.
        delete dialog;
        return result;
    }
    if (!dialog->CreateModeless()) {
        // Without a window nothing would ever delete it; the error ends the run.
        delete dialog;
        return result;
    }
    dialog->BeginWait();
    engine::CurrentRun()->currentDialog = dialog;
    return result;
}

}  // namespace ui
