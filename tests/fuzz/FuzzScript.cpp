// Mutated installation scripts run from start to end as setup-engine runs them, headless,
// with every command of the product, against one machine in a temporary directory. A
// watchdog interrupts a script that loops, as a signal would, so that a run always ends
// through the application's shut-down.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "engine/SetupApp.h"
#include "platform/gui/Backend.h"
#include "platform/gui/Interrupt.h"
#include "platform/gui/headless/HeadlessBackend.h"
#include "platform/kernel/Machine.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr auto kRunLimit = std::chrono::milliseconds(500);

// Holds what outlives a single script: the temporary directory, the machine's options and the
// headless backend. Run builds the rest anew for each input.
class ScriptHarness {
public:
    ScriptHarness() {
        // mkdtemp writes the chosen name over the X's, so the string must be writable.
        std::string pattern = (fs::temp_directory_path() / "fuzz-script-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "media");
        options_.directory = root_ / "machine";
        options_.mounts['D'] = root_ / "media";
        backend_ = platform::gui::CreateHeadlessBackend();
        // Only the raw pointer is handed over; backend_ owns the object and must live as long as
        // scripts run.
        platform::gui::InstallBackend(backend_.get());
    }

    void Run(const std::uint8_t* data, std::size_t size) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before the application opens it.
        std::ofstream(root_ / "media" / "setup.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        platform::kernel::Machine::Open(options_);
        // Clears an interrupt that the previous run's watchdog may have raised just as its script
        // ended; it would stop this one at once.
        platform::gui::TakeInterrupt();
        // Declared before the application and so destroyed after it: the time limit also covers
        // the shut-down.
        Watchdog watchdog;
        app::SetupSubsystems subsystems;
        engine::SetupApp application({"D:\\setup.dat"}, app::CommandTable(), subsystems);
        application.Run();
    }

private:
    class Watchdog {
    public:
        Watchdog()
            : thread_([this] {
                  std::unique_lock lock(mutex_);
                  // wait_for returns false only when the time is up with done_ still unset, so
                  // neither a spurious wake-up nor a notification sent before the wait began
                  // causes an interrupt.
                  if (!finished_.wait_for(lock, kRunLimit, [this] { return done_; }))
                      platform::gui::RequestInterrupt(1);
              }) {}
        ~Watchdog() {
            {
                // Setting the flag under the lock keeps the thread from missing it between testing
                // it and going to sleep.
                const std::lock_guard lock(mutex_);
                done_ = true;
            }
            finished_.notify_one();
            thread_.join();
        }

    private:
        std::mutex mutex_;
        std::condition_variable finished_;
        bool done_ = false;
        // Must stay the last member: the thread starts during construction and uses the three
        // above at once.
        std::thread thread_;
    };

    fs::path root_;
    platform::kernel::MachineOptions options_;
    std::unique_ptr<platform::gui::Backend> backend_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptHarness harness;
    harness.Run(data, size);
    return 0;
}
