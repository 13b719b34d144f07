/*
 * Fills the CANCEL variable into the question's text, shows it with its caption in a message box
 * and turns the answer into a bool; acting on it is left to the caller.
 */
#include "ui/CancelQuestion.h"

#include "engine/StringTable.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageBox.h"
#include "resources/ResourceIds.h"

namespace ui {

bool ConfirmCancel(platform::gui::Window* owner) {
    const std::string question =
        engine::FormatId(resources::IDS_CANCEL_QUESTION, {engine::Variables().GetVar("CANCEL")});
    const std::string caption = engine::LoadString(resources::IDS_CANCEL_CAPTION);
    return platform::gui::MessageBox(owner, question, caption, platform::gui::MB_YESNO) == platform::gui::IDYES;
}

}  // namespace ui
