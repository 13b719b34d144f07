/*
 * Installs files through the version library and reduces its result bits to one status for the
 * script. VerCopyCommand reads the arguments, then calls InstallVersioned once for a single file
 * or once for each file found in a source directory. InstallVersioned first looks for an existing
 * copy and the directory to install into, and passes both on to the install call. The command
 * leaves the outcome in DIALOGSTATUS, so a file that could not be installed does not end the
 * script.
 */
#include "install/VersionedInstall.h"

#include "engine/FileFinder.h"
#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileSystem.h"
#include "platform/version/VerFindFile.h"
#include "platform/version/VerInstallFile.h"
#include "platform/version/VersionFlags.h"
#include "resources/ResourceIds.h"

#include <array>

namespace install {

using engine::CommandResult;
using engine::TokenPos;
namespace version = platform::version;

namespace {

constexpr std::uint32_t kMaxPath = 260;

// Results that mean the file did not reach its place. (Access and sharing violations come
// with VIF_CANNOTDELETECUR: the file was installed, only its old copy elsewhere stayed.)
constexpr std::uint32_t kNotInstalled =
    version::VIF_WRITEPROT | version::VIF_CANNOTCREATE | version::VIF_CANNOTDELETE | version::VIF_CANNOTRENAME |
    version::VIF_OUTOFMEMORY | version::VIF_CANNOTREADSRC | version::VIF_CANNOTREADDST | version::VIF_BUFFTOOSMALL;

struct SplitPath {
    std::string directory;
    std::string name;
};

// Separates the last component from the rest, because the version calls take directory and file
// name as separate arguments.
SplitPath Split(const std::string& path) {
    engine::Path directory(path);
    SplitPath split;
    directory.StripComponents(1, &split.name);
    split.directory = directory.Text();
    return split;
}

}  // namespace

VersionedStatus InstallVersioned(std::uint32_t findFlags, std::uint32_t installFlags, const std::string& source,
                                 const std::string& destination) {
    const SplitPath from = Split(source);
    const SplitPath to = Split(destination);
    std::array<char, kMaxPath> currentDir{};
    std::array<char, kMaxPath> destDir{};
    std::uint32_t currentLength = kMaxPath;
    std::uint32_t destLength = kMaxPath;
    // Yields the directory of an existing copy and the directory to install into. The file goes to
    // destDir as returned, which need not be the directory named in destination.
    const std::uint32_t found = version::VerFindFileA(findFlags, to.name.c_str(), nullptr, to.directory.c_str(),
                                                      currentDir.data(), &currentLength, destDir.data(), &destLength);
    // A copy of the caller's flags, so that a bit added for this file does not reach the next one
    // in a directory.
    std::uint32_t flags = installFlags;
    if (found & version::VFF_FILEINUSE) {
        // A copy in use elsewhere stays where it is; one in use in the destination blocks.
        if (!(found & version::VFF_CURNEDEST)) return VERSIONED_IN_USE;
        flags |= version::VIFF_DONTDELETEOLD;
    }
    std::array<char, kMaxPath> temporary{};
    std::uint32_t temporaryLength = kMaxPath;
    const std::uint32_t result =
        version::VerInstallFileA(flags, from.name.c_str(), to.name.c_str(), from.directory.c_str(), destDir.data(),
                                 currentDir.data(), temporary.data(), &temporaryLength);
    // Several bits can be set at once, and each later test overrides the earlier ones, so out of
    // space wins over in use, then failed, source older and temporary deleted. A result with both
    // VIF_TEMPFILE and VIF_SRCOLD thus gives 3, not 2.
    VersionedStatus status = VERSIONED_INSTALLED;
    if (result & version::VIF_TEMPFILE) {
        status = VERSIONED_TEMP_DELETED;
        (void)platform::kernel::DeleteFile(temporary.data());  // best effort: a leftover copy harms nothing
    }
    if (result & version::VIF_SRCOLD) status = VERSIONED_SOURCE_OLDER;
    if (result & kNotInstalled) status = VERSIONED_FAILED;
    if (result & version::VIF_FILEINUSE) status = VERSIONED_IN_USE;
    if (result & version::VIF_OUTOFSPACE) status = VERSIONED_OUT_OF_SPACE;
    return status;
}

CommandResult VerCopyCommand(TokenPos position) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    engine::Path source(position[0].text);
    const engine::Path destination(position[1].text);
    position += 2;
    bool deleteSource = false;
    // The word counts only directly after the two paths. Anywhere else it is not consumed and is
    // left for the next command.
    if (position->IsWord() && platform::kernel::EqualsIgnoreCase(position->text, "delsrc")) {
        deleteSource = true;
        ++position;
    }
    std::uint32_t findFlags = 0;
    std::uint32_t installFlags = 0;
    // Up to two numbers may follow: the first holds the find flags, the second the install flags.
    // A single number leaves the install flags at 0.
    if (position->IsNumber()) {
        findFlags = static_cast<std::uint32_t>(position->number);
        ++position;
        if (position->IsNumber()) {
            installFlags = static_cast<std::uint32_t>(position->number);
            ++position;
        }
    }

    // Also the outcome for a source directory in which no file is found.
    std::int32_t result = VERSIONED_INSTALLED;
    if (source.PathStatus() == engine::PATH_IS_DIRECTORY) {
        engine::FileFinder finder(source.Text(), "*.*", 0);
        for (std::uint32_t more = finder.FindFirst(); more == 0; more = finder.FindNext()) {
            // AppendComponent changes the path it is called on, so each file starts from fresh
            // copies of the two directories.
            engine::Path file = source;
            file.AppendComponent(finder.FoundName());
            engine::Path target = destination;
            target.AppendComponent(finder.FoundName());
            const VersionedStatus status = InstallVersioned(findFlags, installFlags, file.Text(), target.Text());
            // A source that was installed goes, and so does one older than the installed copy,
            // which no later try would install; any other stays for another try. A source
            // that cannot be deleted stays; the install itself succeeded.
            const bool done = status == VERSIONED_INSTALLED || status == VERSIONED_SOURCE_OLDER;
            if (done && deleteSource) (void)platform::kernel::DeleteFile(file.Text());
            // A later success does not clear an earlier problem, and the last problem is the one
            // kept: statuses 0, 3, 0 give 3, and 3, 1, 0 give 1.
            if (status != VERSIONED_INSTALLED) result = status;
        }
    } else {
        result = InstallVersioned(findFlags, installFlags, source.Text(), destination.Text());
        if (result == VERSIONED_INSTALLED && deleteSource) (void)platform::kernel::DeleteFile(source.Text());
    }
    // Set on both paths, but not after a syntax error, which returns before this and leaves the
    // old value.
    engine::Variables().SetVarNumber("DIALOGSTATUS", result);
    return CommandResult::Next(position);
}

}  // namespace install
