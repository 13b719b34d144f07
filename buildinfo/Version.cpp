/*
 * Supplies the project's version and composes the --version line from it.
 */
#include "buildinfo/Version.h"

#include "buildinfo/ProjectVersion.h"

namespace buildinfo {

std::string_view ProjectVersion() { return kProjectVersion; }

std::string VersionLine(std::string_view program) {
    std::string line(program);
    // A program that bears the project's name does not get it repeated in brackets.
    if (program != kProjectName) line += std::string(" (") + kProjectName + ")";
    return line + " " + kProjectVersion + "\n";
}

}  // namespace buildinfo
