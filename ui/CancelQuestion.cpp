#include "ui/CancelQuestion.h"

#include "engine/StringTable.h"
#include "engine/VariableTable.h"
#include "platform/gui/MessageBox.h"

namespace ui {

namespace {

constexpr int kCancelCaption = 19;
constexpr int kCancelQuestion = 29;

}  // namespace

bool ConfirmCancel(platform::gui::Window* owner) {
    const std::string question = engine::FormatId(kCancelQuestion, {engine::Variables().GetVar("CANCEL")});
    return platform::gui::MessageBox(owner, question, engine::LoadString(kCancelCaption), platform::gui::MB_YESNO) ==
           platform::gui::IDYES;
}

}  // namespace ui
