/*
 * Three script commands of one pattern: check the kind of each token, act, and return the position
 * after the last argument read. A missing required string gives IDS_SYNTAX_ERROR before anything
 * is changed.
 */
#include "ui/MessageCommands.h"

#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"
#include "resources/ResourceIds.h"

namespace ui {

using engine::CommandResult;
using engine::TokenPos;

// Takes an optional style number, the text and an optional caption, which defaults to the
// application name. With style 4 the box has Yes and No, and DIALOGSTATUS becomes 6 or 7. The box
// returns only when answered, so no wait process is needed.
CommandResult MessageCommand(TokenPos position) {
    std::uint32_t style = platform::gui::MB_OK;
    if (position->IsNumber()) {
        style = static_cast<std::uint32_t>(position->number);
        ++position;
    }
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& text = position->text;
    ++position;
    const platform::gui::Application& app = *platform::gui::Application::Current();
    std::string caption = app.AppName();
    if (position->IsString()) {
        caption = position->text;
        ++position;
    }
    const int button = platform::gui::MessageBox(app.MainWindow(), text, caption, style);
    engine::Variables().SetVarNumber("DIALOGSTATUS", button);
    return CommandResult::Next(position);
}

CommandResult TitleCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // Without a main window the title is dropped and the script goes on.
    if (platform::gui::Window* mainWindow = platform::gui::Application::Current()->MainWindow()) {
        mainWindow->SetWindowText(position->text);
    }
    return CommandResult::Next(position + 1);
}

CommandResult HelpFileCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // The name is only stored; a wrong one is not noticed here.
    engine::CurrentRun()->helpFile = position->text;
    return CommandResult::Next(position + 1);
}

}  // namespace ui
