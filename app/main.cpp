// setup-engine: runs an installation script on an emulated Windows machine.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "buildinfo/Version.h"
#include "engine/SetupApp.h"
#include "platform/host/Host.h"

#include <cstdlib>
#include <iostream>
#include <new>

int main(int argc, char** argv) {
    using platform::host::HostOptionError;
    const char* machineVariable = std::getenv("SETUP_MACHINE");
    platform::host::HostOptions options;
    std::unique_ptr<platform::host::Host> host;
    try {
        options = platform::host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                   machineVariable != nullptr ? machineVariable : "");
        if (options.help) {
            std::cout << platform::host::HostUsage();
            return 0;
        }
        if (options.version) {
            std::cout << buildinfo::VersionLine("setup-engine");
            return 0;
        }
        host = platform::host::StartHost(options, argc, argv);
    } catch (const HostOptionError& error) {
        std::cerr << "setup-engine: " << error.what() << "\n";
        return 2;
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
    return host->EndRun(exitCode);
}
