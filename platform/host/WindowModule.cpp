/*
 * Finds the code that makes the window's backend. A factory linked into the program wins;
 * otherwise the module is looked for on disk, loaded, and its entry function wrapped as a factory.
 * Nothing is created until the caller calls that factory.
 */
#include "platform/host/WindowModule.h"

#include "platform/host/HostOptions.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

namespace platform::host {

namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "setup-engine-window.so";
constexpr const char* kEntry = "SetupCreateWindowBackend";
using Entry = gui::Backend* (*)(int* argc, char** argv);

std::unique_ptr<gui::Backend> (*linkedFactory)(int& argc, char** argv) = nullptr;

// Beside the program (the build tree), then where the package installs it, lib/setup-engine
// beside the program's bin.
std::vector<fs::path> ModuleCandidates() {
    std::error_code error;
    const fs::path directory = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) return {};
    // For a program at /opt/x/bin/setup-engine these are /opt/x/bin and then
    // /opt/x/lib/setup-engine.
    return {directory / kModuleName, directory.parent_path() / "lib" / "setup-engine" / kModuleName};
}

}  // namespace

void UseLinkedWindowBackend(std::unique_ptr<gui::Backend> (*create)(int& argc, char** argv)) { linkedFactory = create; }

WindowBackendFactory LoadWindowModule() {
    if (linkedFactory != nullptr) return linkedFactory;
    std::string failure;
    for (const fs::path& candidate : ModuleCandidates()) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        // Loaded for good: the backend's code must stay while the run lasts and after it.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            // A module that does not load does not end the search. The last failure is kept for
            // the message, and it stays empty only when no candidate file was there at all.
            failure = ::dlerror();
            continue;
        }
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, kEntry));
        if (entry == nullptr) {
            failure = candidate.string() + " has no " + kEntry;
            continue;
        }
        // The module hands over a raw pointer; the unique_ptr made here owns the backend from then
        // on.
        return [entry](int& argc, char** argv) { return std::unique_ptr<gui::Backend>(entry(&argc, argv)); };
    }
    throw HostOptionError(
        "the window cannot be shown: " + (failure.empty() ? std::string(kModuleName) + " is not installed" : failure) +
        " (use --ui=headless)");
}

}  // namespace platform::host
