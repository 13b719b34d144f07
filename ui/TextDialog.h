// A block of text written in the script after a label, shown in a read-only text box; the
// closing dialog's buttons restart the machine or log the user off.
#pragma once

#include "ui/InstallDialog.h"

#include <cstdint>
#include <string>

namespace ui {

class TextDialog : public InstallDialog {
public:
    static const platform::gui::RuntimeClass classTextDialog;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classTextDialog; }

    // The InstallDialog arguments, the label as an unquoted word, optionally a caption.
    engine::CommandResult ParseArgs(engine::TokenPos position) override;
    // Reads the text block and leaves the script position as it was.
    bool InitControls() override;
    bool OnCmdMsg(int id, int notifyCode) override;

    // The text box never shows its text all selected: the caret goes to the selection's start.
    void CollapseSelection();
    void OnRestart();
    void OnLogOff();

    std::string textLabel;
    std::string windowCaption;

private:
    std::string ReadTextBlock();
    void EndSession(unsigned flags, std::uint32_t reserved, int button);
};

}  // namespace ui
