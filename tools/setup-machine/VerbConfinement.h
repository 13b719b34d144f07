// The confinement of one verb of setup-machine: it writes beneath the machine and to the
// files its command line names, whatever the journal or WININIT.INI says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools::setup_machine {

// What the command line asks of the confinement besides the verb.
struct ConfineOptions {
    bool off = false;                               // --no-confine
    std::vector<std::filesystem::path> allowWrite;  // --allow-write=DIR
};

// Takes --no-confine and --allow-write=DIR off the arguments.
ConfineOptions TakeConfineOptions(std::vector<std::string>& arguments);

// Confines the process for the verb; nothing where the kernel offers no Landlock. Makes the
// machine directory first (every verb does). Throws Failure when the kernel refuses the rules.
void ConfineVerb(const std::filesystem::path& machine, const std::string& verb,
                 const std::vector<std::string>& operands, const ConfineOptions& options);

}  // namespace tools::setup_machine
