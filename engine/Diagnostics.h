// Error reports, which end the run, and the trace outputs for script authors.
#pragma once

#include "engine/WinFormat.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Shows the formatted text in a "Fatal Error" box over the main window, then requests
// the end of the run; the caller goes on to its end.
void FatalText(std::string_view format, FormatArgs args = {});
// FatalText with the string-table text of the id as the format.
void FatalError(int id, FormatArgs args = {});
// FatalError behind the script position "path(line) : ".
void ScriptError(int id, FormatArgs args = {});
// "text: number", for failures of the file runtime.
void FatalErrno(const std::string& text, int errorNumber);

// A question box with two string-table texts, owned by the current dialog or the main
// window; returns the button pressed.
int AskUser(int textId, int captionId, std::uint32_t style);

// Trace output by debug mode: bit 1 to the debugger, bit 2 to the log file.
void DebugPrint(std::string_view format, FormatArgs args = {});
// Formatted text to the log file when one is open.
void LogPrint(std::string_view format, FormatArgs args = {});

}  // namespace engine
