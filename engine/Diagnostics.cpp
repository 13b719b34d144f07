/*
 * Formats messages for the user and the script author and sends them to a message box, the
 * debugger or the log file. The fatal reports all end in ShowFatal, which shows the box and then
 * asks the run to exit. Trace output depends on the debug mode and log file in the current
 * RunState and is dropped when there is no run.
 */
#include "engine/Diagnostics.h"

#include "engine/RunState.h"
#include "engine/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "platform/kernel/System.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace {

platform::gui::Window* MainWindowOrNone() {
    platform::gui::Application* app = platform::gui::Application::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

// The exit is requested after the box has been answered. Control then returns to the caller, which
// must still finish with sensible values. Without a run there is just the box.
void ShowFatal(const std::string& text) {
    platform::gui::MessageBox(MainWindowOrNone(), text, LoadString(resources::IDS_FATAL_ERROR), platform::gui::MB_OK);
    if (RunState* run = CurrentRun()) run->RequestExit();
}

}  // namespace

void FatalText(std::string_view format, FormatArgs args) { ShowFatal(FormatText(format, args)); }

void FatalError(int id, FormatArgs args) { FatalText(LoadString(id), args); }

void ScriptError(int id, FormatArgs args) {
    std::string prefix;
    RunState* app = CurrentRun();
    if (app != nullptr && app->script) {
        // The position is formatted on its own and joined as finished text, so a percent sign in
        // the script's path is not read as a format.
        prefix =
            FormatText(LoadString(resources::IDS_SCRIPT_POSITION), {app->script->Path(), app->script->LineNumber()});
    }
    std::string text = prefix + FormatUnlimited(LoadString(id), args);
    // The limit applies to prefix and message together; a long message loses its end, not its
    // position.
    if (text.size() > kMaxFormattedText) text.resize(kMaxFormattedText);
    ShowFatal(text);
}

void FatalErrno(const std::string& text, int errorNumber) { FatalText("%s: %d", {text, errorNumber}); }

int AskUser(int textId, int captionId, std::uint32_t style) {
    RunState* app = CurrentRun();
    platform::gui::Window* owner = MainWindowOrNone();
    // An open dialog has to own the box, since a message box disables its owner while it is up;
    // owned by the main window it would leave the dialog usable.
    if (app != nullptr && app->currentDialog != nullptr) owner = app->currentDialog;
    return platform::gui::MessageBox(owner, LoadString(textId), LoadString(captionId), style);
}

void DebugPrint(std::string_view format, FormatArgs args) {
    RunState* app = CurrentRun();
    if (app == nullptr || app->debugMode == 0) return;
    // Line ends are widened in the format alone; those inside the arguments stay as they are.
    std::string crlfFormat;
    for (const char c : format) {
        if (c == '\n')
            crlfFormat += "\r\n";
        else
            crlfFormat.push_back(c);
    }
    const std::string text = FormatText(crlfFormat, args);
    if (app->debugMode & 1) platform::kernel::OutputDebugString(text);
    // The text is already formatted, so it passes through "%s" to keep its percent signs from
    // being read again.
    if (app->debugMode & 2) LogPrint("%s", {text});
}

void LogPrint(std::string_view format, FormatArgs args) {
    RunState* app = CurrentRun();
    if (app == nullptr || !app->logFile || !app->logFile->IsOpen()) return;
    app->logFile->Write(FormatUnlimited(format, args));
}

}  // namespace engine
