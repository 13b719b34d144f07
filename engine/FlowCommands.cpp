/*
 * Carries out the script's jumps by moving the reading position of the current ScriptFile, and
 * ends the program by destroying the main window. The jump handlers need a current run with an
 * open script.
 */
#include "engine/FlowCommands.h"

#include "engine/RunState.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace {

ScriptFile& Script() { return *CurrentRun()->script; }

}  // namespace

CommandResult GotoCommand(TokenPos position) {
    if (!position->IsWord()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    Script().GotoLabel(position->text);
    return CommandResult::Next(position + 1);
}

CommandResult CallCommand(TokenPos position) {
    if (!position->IsWord()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // The return position must be saved before the jump; saved afterwards, it would lie at the
    // label and not behind the call.
    Script().PushReturn();
    Script().GotoLabel(position->text);
    return CommandResult::Next(position + 1);
}

CommandResult ReturnCommand(TokenPos position) {
    Script().PopReturn();
    return CommandResult::Next(position);
}

CommandResult ExitCommand(TokenPos) {
    if (platform::gui::Window* mainWindow = platform::gui::Application::Current()->MainWindow())
        mainWindow->DestroyWindow();
    return CommandResult::Code(0);
}

}  // namespace engine
