/*
 * Holds the script variables as text in one shared table, created when Variables is first called.
 * The setters end in SetVar, which keeps one entry per name however its letters are cased, and
 * reads by name go through FindVar. InitVars empties the table before refilling it, so it has to
 * run before any other value that should last is stored. Numbers are kept as text too and
 * converted on each GetVarNumber.
 */
#include "engine/VariableTable.h"

#include "engine/Diagnostics.h"
#include "engine/NumberText.h"
#include "engine/Path.h"
#include "engine/StringTable.h"
#include "engine/WindowsVersion.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/Environment.h"
#include "platform/kernel/System.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace kernel = platform::kernel;

VariableTable& Variables() {
    static VariableTable table;
    return table;
}

// An existing entry keeps its key; only a new one needs the upper-cased copy of the name.
void VariableTable::SetVar(std::string_view name, std::string value) {
    if (const auto found = values_.find(name); found != values_.end())
        found->second = std::move(value);
    else
        values_.emplace(kernel::CharUpper(name), std::move(value));
}

void VariableTable::SetVarById(int stringId, std::string value) { SetVar(LoadString(stringId), std::move(value)); }

void VariableTable::SetVarNumber(std::string_view name, std::int32_t number) { SetVar(name, std::to_string(number)); }

std::string VariableTable::GetVar(std::string_view name) const {
    const std::string* value = FindVar(name);
    return value != nullptr ? *value : std::string();
}

const std::string* VariableTable::FindVar(std::string_view name) const {
    const auto found = values_.find(name);
    return found != values_.end() ? &found->second : nullptr;
}

std::string VariableTable::GetVarById(int stringId) const { return GetVar(LoadString(stringId)); }

std::int32_t VariableTable::GetVarNumber(std::string_view name) const {
    const std::string* found = FindVar(name);
    const std::string_view value = found != nullptr ? std::string_view(*found) : std::string_view();
    const NumberText number = StrToLong(value);
    // The empty test is separate because zero characters consumed would equal a size of zero. If
    // ScriptError returns, the caller still gets what StrToLong parsed.
    if (value.empty() || number.consumed != value.size()) ScriptError(resources::IDS_NOT_NUMERIC, {name});
    return number.value;
}

void VariableTable::RemoveVar(std::string_view name) {
    if (const auto found = values_.find(name); found != values_.end()) values_.erase(found);
}

void VariableTable::ExportVar(std::string_view name) {
    const std::string value = GetVar(name);
    kernel::SetEnvironmentVariable(kernel::CharUpper(name), value);
}

std::string VariableTable::ExpandVars(std::string_view line) const {
    std::string result;
    ExpandVarsInto(line, result);
    return result;
}

// The line must not view the result buffer, which is cleared before the scan. With X set to 1,
// "a%%b%X%" becomes "a%b1".
void VariableTable::ExpandVarsInto(std::string_view line, std::string& result) const {
    result.clear();
    std::size_t rest = 0;
    for (;;) {
        const std::size_t open = line.find('%', rest);
        if (open == std::string_view::npos) {
            result.append(line.substr(rest));
            return;
        }
        if (open + 1 < line.size() && line[open + 1] == '%') {
            // The copy includes the first percent sign and the scan resumes behind the second, so
            // the pair opens no name.
            result.append(line.substr(rest, open + 1 - rest));
            rest = open + 2;
            continue;
        }
        result.append(line.substr(rest, open - rest));
        const std::size_t close = line.find('%', open + 1);
        if (close == std::string_view::npos) {
            // The run ends with this error; the unmatched rest is kept as written.
            ScriptError(resources::IDS_UNMATCHED_PERCENT);
            result.append(line.substr(open));
            return;
        }
        // An unset name expands to nothing. The value is appended unscanned, so percent signs
        // inside it are not expanded again.
        if (const std::string* value = FindVar(line.substr(open + 1, close - open - 1))) result.append(*value);
        rest = close + 1;
    }
}

// Later steps overwrite earlier ones: a switch wins over a built-in value, which wins over the
// environment.
void VariableTable::InitVars(const std::vector<std::string>& arguments) {
    values_.clear();
    for (const std::string& entry : kernel::GetEnvironmentStrings()) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        SetVar(entry.substr(0, equals), entry.substr(equals + 1));
    }
    SetVarById(resources::IDS_WINDIR_NAME, kernel::GetWindowsDirectory());
    SetVarById(resources::IDS_WINSYSDIR_NAME, kernel::GetSystemDirectory());

    Path module;
    module.Assign(kernel::GetModuleFileName());
    // Taken before StripComponents changes the path that INSTDIR is read from.
    const std::string instName = module.SelectParts("n");
    SetVar("INSTNAME", instName);
    SetVar("CANCEL", kernel::CharLower(instName));
    module.StripComponents(1);
    SetVar("INSTDIR", module.Text());
    SetVarNumber("WINVERSION", WindowsVersion());
    // GetVersion sets the top bit on the Windows 9x family and leaves it clear on NT.
    SetVar("WINNT", (kernel::GetVersion() & 0x80000000u) != 0 ? "no" : "yes");

    // "/D:C:\x" sets D to "C:\x", since only the first colon separates; arguments without a switch
    // character or a colon are skipped.
    for (const std::string& argument : arguments) {
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) continue;
        const std::size_t colon = argument.find(':');
        if (colon == std::string::npos) continue;
        SetVar(argument.substr(1, colon - 1), argument.substr(colon + 1));
    }
}

void VariableTable::DumpVars() const {
    DebugPrint("----------- Begin Var Dump ------------\n");
    for (const auto& [name, value] : values_) DebugPrint("%s=%s\n", {name, value});
    DebugPrint("------------ End Var Dump -------------\n");
}

}  // namespace engine
