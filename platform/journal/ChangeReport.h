// The change plan of a run as text for a person and as JSON for tools.
#pragma once

#include "platform/journal/ChangePlan.h"

#include <ostream>
#include <string>

namespace platform::journal {

// "Run 2: D:\setup.dat /X:1 (started 2026-12-16 04:07:13 UTC, ended ..., exit code 0)".
std::string RunHeadline(const RunRecord& run);
// How paths of the drives are written for people: once, in one form, so that lines fit a
// terminal.
enum class PathForm { Windows, Host };

// The groups of the plan, one heading each ("Files created:"), empty groups left out;
// "No changes." when there is nothing.
void WritePlanText(std::ostream& out, const ChangePlan& plan, PathForm form = PathForm::Windows);
// The runs of the journal, one line each under a heading: number, start, exit code, whether
// undone, script and its arguments. "The journal holds no runs." when there are none.
void WriteRunsText(std::ostream& out, const std::vector<RunRecord>& runs);
// {"run": ..., "script": ..., ..., "changes": [...]} for one run.
void WritePlanJson(std::ostream& out, const RunRecord& run, const ChangePlan& plan);
// A registry value as REGEDIT4 writes it: "text", dword:00000001, hex(7):..
std::string RegistryDataText(const RegistryValueData& value);

}  // namespace platform::journal
