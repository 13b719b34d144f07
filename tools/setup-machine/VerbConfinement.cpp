/*
 * Limits what the process may touch before a verb runs. TakeConfineOptions first strips the
 * confinement options from the command line, so that the verb's parser does not meet them.
 * ConfineVerb then turns the verb and its operands into readable paths and output files, adds the
 * directories the user allowed, and applies the rules to the process. It has to run before the
 * verb acts, since Landlock does not govern files opened earlier.
 */
#include "tools/setup-machine/VerbConfinement.h"

#include "platform/confine/DeniedAccessLog.h"
#include "platform/confine/Landlock.h"
#include "platform/confine/RunRules.h"
#include "platform/kernel/QuotedPath.h"
#include "tools/cli/ToolMain.h"

#include <iostream>
#include <system_error>

namespace tools::setup_machine {

namespace fs = std::filesystem;

ConfineOptions TakeConfineOptions(std::vector<std::string>& arguments) {
    ConfineOptions options;
    std::vector<std::string> rest;
    for (const std::string& argument : arguments) {
        if (argument == "--no-confine") {
            options.off = true;
        } else if (argument.starts_with("--allow-write=")) {
            // The directory must be joined by the equals sign: "--allow-write=/tmp/x" yields
            // "/tmp/x", while a bare "--allow-write" stays among the arguments.
            const std::string directory = argument.substr(std::string_view("--allow-write=").size());
            if (directory.empty()) throw cli::UsageError("--allow-write needs a directory");
            options.allowWrite.emplace_back(directory);
        } else {
            rest.push_back(argument);
        }
    }
    arguments = std::move(rest);
    return options;
}

void ConfineVerb(const fs::path& machine, const std::string& verb, const std::vector<std::string>& operands,
                 const ConfineOptions& options) {
    if (options.off || platform::confine::LandlockAbi() == 0) return;
    std::error_code error;
    // A Landlock rule is tied to an existing file or directory, so the machine must exist before
    // the rules are made. An existing directory is no error.
    fs::create_directories(machine, error);
    if (error) throw cli::Failure("cannot create " + platform::kernel::QuotedPath(machine) + ": " + error.message());
    std::vector<fs::path> readable;
    std::vector<fs::path> outputs;
    if (verb == "mount" || verb == "import-registry") {
        // The drive's directory or images, the file to import.
        for (std::size_t i = verb == "mount" ? 1 : 0; i < operands.size(); ++i) readable.emplace_back(operands[i]);
    } else if (verb == "export-registry" && !operands.empty() && operands[0] != "-") {
        // With "-" the text goes to standard output, which needs no file rule.
        outputs.emplace_back(operands[0]);
    }
    platform::confine::Confinement confinement = platform::confine::MachineToolConfinement(
        machine, readable, outputs, platform::confine::HostSurroundings::Current());
    for (const fs::path& directory : options.allowWrite)
        confinement.Allow(fs::absolute(directory, error), platform::confine::Grant::Write);
    try {
        // With another outcome no rules are in force, so there are no denials to log.
        if (confinement.Apply() != platform::confine::Confinement::Outcome::Confined) return;
    } catch (const platform::confine::ConfineError& refused) {
        throw cli::Failure(refused.what());
    }
    platform::confine::DeniedAccessLog::Install(confinement, "setup-machine", std::cerr);
}

}  // namespace tools::setup_machine
