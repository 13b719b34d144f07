// Dialogs and the answers of a recorded run: an answer replayed through the dialog's
// controls as a user would work them, and the controls' state taken for the record.
#pragma once

#include "platform/gui/Answers.h"

#include <vector>

namespace platform::gui {

class Dialog;

// Types the answer's texts into the edits, clicks the check boxes that differ and presses
// the buttons, then the ending one (none given: the default button). The answer comes from
// the installed source; without one, an unattended run takes the default button and a run
// with a user is left alone. An answer that cannot be applied goes to the source's Reject.
// The dialog may be gone afterwards.
void ReplayDialogAnswer(Dialog& dialog);

// The edits' texts and check boxes' states of a dialog, with the presses that left it open
// and the button that ended it.
DialogAnswer RecordDialogAnswer(const Dialog& dialog, const std::vector<int>& presses, int button);

}  // namespace platform::gui
