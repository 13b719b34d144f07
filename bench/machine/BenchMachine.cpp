/*
 * Creates a uniquely named temporary directory, opens the machine inside it and deletes the whole
 * tree on destruction.
 */
#include "bench/machine/BenchMachine.h"

#include "platform/kernel/Machine.h"

#include <cstdlib>

namespace bench {

namespace fs = std::filesystem;

BenchMachine::BenchMachine(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    root_ = ::mkdtemp(pattern.data());
    platform::kernel::MachineOptions options;
    options.directory = root_ / "machine";
    platform::kernel::Machine::Open(options);
}

BenchMachine::~BenchMachine() {
    // With an error_code a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

}  // namespace bench
