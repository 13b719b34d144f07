// The verbs that keep Wine's registry files of a machine (system.reg, user.reg,
// userdef.reg) in step with its registry.db.
#include "tools/setup-machine/Verbs.h"

#include "platform/kernel/Machine.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/kernel/WriteSync.h"
#include "platform/registry/StoreError.h"
#include "platform/registry/WineRegistrySync.h"

#include <iostream>

namespace tools::setup_machine {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

namespace {

// Does the work of both Wine verbs: opens the machine, exchanges the two registries and reports
// the counts. The precedence settles values that both sides changed; the steps are otherwise the
// same.
void Exchange(const fs::path& machine, reg::WinePrecedence precedence) {
    kernel::MachineOptions options;
    options.directory = machine;
    try {
        // The returned machine is not needed, as ExchangeWineRegistry works on the one that is
        // open. After init --wine, Init has opened it already in this process.
        kernel::Machine::Open(options);
    } catch (const kernel::MachineError& error) {
        throw Failure(error.what());
    }
    reg::WineExchange counts;
    try {
        counts = reg::ExchangeWineRegistry(precedence);
    } catch (const reg::StoreError& error) {
        throw Failure("the registry of " + platform::kernel::QuotedPath(machine) + ": " + error.what() + " (error " +
                      std::to_string(error.Error()) + ")");
    } catch (const reg::WineSyncError& error) {
        throw Failure(error.what());
    }
    // Must come before the report, which would otherwise promise changes that the disk does not
    // hold yet.
    if (const kernel::WinError error = kernel::SyncWrites())
        throw Failure("the registry of " + platform::kernel::QuotedPath(machine) +
                      " could not be saved to the disk (error " + std::to_string(error) + ")");
    std::cout << "setup-machine: Wine's registry of " << platform::kernel::QuotedPath(machine) << " holds "
              << counts.keysInFiles << " keys (" << counts.filesWritten << " files written); registry.db took "
              << counts.registryChanges << " changes from it\n";
}

}  // namespace

// Unlike wine-import, needs no Wine files to start from, since it can write them.
void WineSync(const fs::path& machine) { Exchange(machine, reg::WinePrecedence::Registry); }

void WineImport(const fs::path& machine) {
    // Asked before the machine is opened, so a machine without Wine's files is left as it was.
    if (!reg::HasWineRegistry(machine))
        throw Failure(platform::kernel::QuotedPath(machine / "system.reg") + " does not exist");
    Exchange(machine, reg::WinePrecedence::WineFiles);
}

}  // namespace tools::setup_machine
