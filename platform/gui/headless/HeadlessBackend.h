// The backend without a display: windows are only state; message boxes and dialogs are
// written to standard error and answered without a user.
#pragma once

#include "platform/gui/Backend.h"
#include "platform/gui/MessageBox.h"

#include <memory>
#include <string>

namespace platform::gui {

// A screen of 1024 x 768 and dialog base units of 6 x 13 (an 8-point sans serif at 96 dpi).
// Every message box becomes one line "<caption>: <text>" on standard error and takes the
// answer of the installed AnswerSource (Answers.h) or else its default button. Every dialog
// shown is answered from the source, or ended with its default button, and when it ends
// writes one line "Dialog <template>: <button>" (button 0: the program ended it).
std::unique_ptr<Backend> CreateHeadlessBackend();

}  // namespace platform::gui
