// The machine's environment block: NAME=value strings, names without regard to case.
#include "platform/kernel/Environment.h"

#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"

#include <algorithm>

namespace platform::kernel {

namespace {

// Points at the machine's own block, so changes through it last; null without a machine.
std::vector<std::string>* Block() { return Machine::HasCurrent() ? &Machine::Current().EnvironmentStrings() : nullptr; }

// "path" matches "PATH=C:\" but not "PATHEXT=.COM", where the character at 4 is 'E'. The size test
// comes first and keeps that index in range.
bool HasName(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           EqualsIgnoreCase(std::string_view(entry).substr(0, name.size()), name);
}

}  // namespace

std::vector<std::string> GetEnvironmentStrings() {
    auto* block = Block();
    return block ? *block : std::vector<std::string>{};
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    auto* block = Block();
    if (!block || name.empty()) return std::nullopt;
    for (const std::string& entry : *block) {
        if (HasName(entry, name)) return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

void SetEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    auto* block = Block();
    // Name "A=B" with value "C" would be stored as "A=B=C" and read back as A, so such names are
    // ignored.
    if (!block || name.empty() || name.find('=') != std::string::npos) return;
    auto found = std::find_if(block->begin(), block->end(), [&](const std::string& e) { return HasName(e, name); });
    if (!value || value->empty()) {
        if (found != block->end()) block->erase(found);
        return;
    }
    // A replaced entry keeps its place in the block but takes the spelling of the new name.
    if (found != block->end())
        *found = name + "=" + *value;
    else
        block->push_back(name + "=" + *value);
}

std::vector<std::string> HostProgramEnvironment() {
    if (!Machine::HasCurrent()) return {};
    std::vector<std::string> environment = GetEnvironmentStrings();
    const std::optional<std::string> windowsPath = GetEnvironmentVariable("PATH");
    // Works on a copy, so the machine's block keeps these variables. An existing WINEPATH goes
    // too, or it could stand beside the one added below.
    std::erase_if(environment, [](const std::string& entry) {
        return HasName(entry, "PATH") || HasName(entry, "TEMP") || HasName(entry, "TMP") || HasName(entry, "WINEPATH");
    });
    for (const std::string& entry : Machine::Current().HostEnvironment()) {
        // Host names are matched with exact case, unlike the machine's, because case matters
        // there.
        if (entry.starts_with("PATH=") || entry.starts_with("TEMP=") || entry.starts_with("TMP=")) {
            environment.push_back(entry);
        }
    }
    if (windowsPath) environment.push_back("WINEPATH=" + *windowsPath);
    return environment;
}

}  // namespace platform::kernel
