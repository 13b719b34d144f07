// The global table of script variables: names without regard to case, values as text.
#pragma once

#include "engine/CaseBlindName.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class VariableTable {
public:
    void SetVar(std::string_view name, std::string value);
    void SetVarById(int stringId, std::string value);
    void SetVarNumber(std::string_view name, std::int32_t number);
    // The value, or the empty string for a variable that was never set.
    std::string GetVar(std::string_view name) const;
    // The value without a copy, or none for a variable that was never set; valid until the
    // table changes.
    const std::string* FindVar(std::string_view name) const;
    std::string GetVarById(int stringId) const;
    // Base-0 conversion; error 21 when the value is empty or not wholly a number.
    std::int32_t GetVarNumber(std::string_view name) const;
    void RemoveVar(std::string_view name);
    // Puts NAME=value into the process environment for programs started later.
    void ExportVar(std::string_view name);
    // Replaces every %NAME% by its value and "%%" by "%"; error 3 for an unmatched "%".
    std::string ExpandVars(std::string_view line) const;
    // The same into `out`, which is emptied first; the script reuses one buffer for every line.
    void ExpandVarsInto(std::string_view line, std::string& out) const;
    // Empties the table and sets the built-in variables from the environment, the
    // machine and the command-line switches.
    void InitVars(const std::vector<std::string>& arguments);
    // Writes the table to the debug output.
    void DumpVars() const;

private:
    // Stored upper-cased (CharUpper); looked up without a folded copy of the name.
    std::unordered_map<std::string, std::string, CaseBlindHash, CaseBlindEqual> values_;
};

// The single table of the running engine.
VariableTable& Variables();

}  // namespace engine
