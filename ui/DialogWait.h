// The process that holds the script back while a script dialog is open.
#pragma once

#include "engine/Process.h"

namespace ui {

class InstallDialog;

class DialogWait : public engine::Process {
public:
    explicit DialogWait(InstallDialog& dialog) : dialog_(dialog) {}

    // Always 0: the engine sleeps until a message comes; the dialog ends the wait itself.
    int Step() override { return 0; }

    InstallDialog& Dialog() const { return dialog_; }

private:
    InstallDialog& dialog_;
};

}  // namespace ui
