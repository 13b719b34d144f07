// setup-engine: runs an installation script on an emulated Windows machine.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "buildinfo/Version.h"
#include "engine/SetupApp.h"
#include "platform/host/Host.h"
#include "platform/host/SignalWatch.h"
#include "platform/host/TestSignal.h"

#include <cstdlib>
#include <iostream>
#include <new>

namespace {

// A signal ends the run with 1, at whatever moment it came.
int ExitCode(int code) { return platform::host::EndingSignalCame() ? 1 : code; }

}  // namespace

int main(int argc, char** argv) {
    using platform::host::HostOptionError;
    // Before anything else: no moment of the process is left to a signal's default action.
    platform::host::CatchEndingSignals();
    platform::host::RaiseTestSignalAt("start");
    const char* machineVariable = std::getenv("SETUP_MACHINE");
    platform::host::HostOptions options;
    std::unique_ptr<platform::host::Host> host;
    try {
        options = platform::host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                   machineVariable != nullptr ? machineVariable : "");
        if (options.help) {
            std::cout << platform::host::HostUsage();
            return ExitCode(0);
        }
        if (options.version) {
            std::cout << buildinfo::VersionLine("setup-engine");
            return 0;
        }
        host = platform::host::StartHost(options, argc, argv);
    } catch (const HostOptionError& error) {
        std::cerr << "setup-engine: " << error.what() << "\n";
        return ExitCode(2);
    }
    int exitCode = 0;
    try {
        app::SetupSubsystems subsystems;
        engine::SetupApp application(options.scriptArguments, app::CommandTable(), subsystems);
        exitCode = application.Run();
    } catch (const std::bad_alloc&) {
        // The unwinding has closed the log and discarded the files that were being written.
        std::cerr << "setup-engine: out of memory\n";
        exitCode = 1;
    }
    exitCode = host->EndRun(exitCode);
    host.reset();
    platform::host::RaiseTestSignalAt("end");
    return ExitCode(exitCode);
}
