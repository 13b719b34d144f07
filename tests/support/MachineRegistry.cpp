/*
 * Works on a machine's registry in three steps: open the machine directory, import or export the
 * text, close the registry again. An export that fails comes back as text, so a test can compare
 * it like any other result.
 */
#include "tests/support/MachineRegistry.h"

#include "platform/kernel/Machine.h"
#include "platform/registry/RegFile.h"

#include <sstream>

namespace platform::registry::testing {

namespace {

void Open(const std::filesystem::path& machine) {
    kernel::MachineOptions options;
    options.directory = machine;
    kernel::Machine::Open(options);
}

}  // namespace

void ImportInto(const std::filesystem::path& machine, const std::string& regText) {
    Open(machine);
    ImportRegFile(ParseRegFile(regText));
    // The program under test opens the store itself; ours must not stay open meanwhile.
    CloseRegistry();
}

std::string ExportFrom(const std::filesystem::path& machine, const std::string& key) {
    Open(machine);
    std::ostringstream out;
    try {
        ExportRegFile(out, key);
    } catch (const StoreError& error) {
        // The error path needs its own close, because the return skips the one below.
        CloseRegistry();
        return "<error " + std::to_string(error.Error()) + ">";
    }
    CloseRegistry();
    std::string text;
    for (char c : out.str()) {
        // "a\r\nb" becomes "a\nb".
        if (c != '\r') text += c;
    }
    return text;
}

}  // namespace platform::registry::testing
