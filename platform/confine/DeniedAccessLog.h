// One line on standard error for each path the confinement kept the run from, the first
// time only: a medium that tries a thousand writes outside leaves a readable trace.
#pragma once

#include "platform/confine/Confinement.h"

#include <filesystem>
#include <iosfwd>
#include <mutex>
#include <set>
#include <string>

namespace platform::confine {

class DeniedAccessLog {
public:
    DeniedAccessLog(const Confinement& confinement, std::string program, std::ostream& out);

    // A refused access at the host path; written when the confinement explains it and the
    // path was not written before.
    void Refused(const std::filesystem::path& path);

    // Points the kernel's refusals at a log that lives as long as the process.
    static void Install(const Confinement& confinement, std::string program, std::ostream& out);

private:
    const Confinement confinement_;
    const std::string program_;
    std::ostream& out_;
    std::mutex mutex_;
    std::set<std::filesystem::path> written_;
};

}  // namespace platform::confine
