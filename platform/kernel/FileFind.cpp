// The directory search: a listing taken at FindFirst, filtered by a DOS wildcard pattern.
#include "platform/kernel/FileFind.h"

#include "platform/kernel/DirectoryListing.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/NameIndex.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/ShortName.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>

namespace platform::kernel {

namespace {

// "*" any run, "?" exactly one character; letters compared without regard to case.
bool Glob(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    // Where to resume after a mismatch: the last star seen and the first name character it has not
    // yet taken. Earlier stars need no second try.
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || ToUpperAscii(pattern[p]) == ToUpperAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // The last star takes one more character and matching restarts behind it. With "aab"
            // and "*ab", the "b" fails at the second "a", so the star takes the first "a" and "ab"
            // then fits.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over here still wants a character: "a?" does not match "a".
    return p == pattern.size();
}

FindData MakeFindData(std::string name, EntryKind kind, const struct stat& status, bool isLink = false) {
    FindData data;
    data.attributes = AttributesOf(kind, status, name, isLink);
    data.lastWriteTime = FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    // The host's stat structure carries no creation time, so the last write stands in for it.
    data.creationTime = data.lastWriteTime;
    data.lastAccessTime = FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
    data.size = kind == EntryKind::Directory ? 0 : static_cast<std::uint64_t>(status.st_size);
    // Moved only now, because AttributesOf above still reads the name.
    data.fileName = std::move(name);
    return data;
}

// A pattern without wildcards names one entry (by its name or its 8.3 alias): looked up,
// not listed.
bool IsPlainName(std::string_view pattern) {
    // A trailing dot has a meaning of its own in MatchesDosPattern, so such a pattern goes through
    // the listing. The pattern must not be empty, or back() is undefined; FindFirst turns empty
    // ones away first.
    return pattern.find_first_of("*?") == std::string_view::npos && pattern.back() != '.';
}

// Finding nothing is an empty result, not a failure; FindFirst turns it into ERROR_FILE_NOT_FOUND.
// The entry carries the name found in the directory, not the spelling or alias that was asked for.
Result<std::vector<FindData>> FindOneName(int directory, const std::string& windowsName,
                                          const StoredShortNames& stored) {
    using R = Result<std::vector<FindData>>;
    struct stat status {};
    auto found = LookUpName(directory, windowsName, status, stored);
    if (!found) return R::Failure(found.Error());
    if (found->empty()) return std::vector<FindData>();
    bool isLink = false;
    const EntryKind kind = ClassifyEntryAt(directory, *found, status, isLink);
    // The entry can vanish between the lookup and this look.
    if (kind == EntryKind::Missing) return std::vector<FindData>();
    FindData entry = MakeFindData(WindowsNameOf(*found), kind, status, isLink);
    if (auto alias = ShortNameOf(directory, *found, stored)) entry.alternateFileName = *alias;
    return std::vector<FindData>{std::move(entry)};
}

// The host name serves the calls on the directory; the Windows name is what is sorted, matched and
// reported.
struct Listed {
    std::string host;
    std::string windows;
};

Result<std::vector<FindData>> ListMatches(const ResolvedPath& resolved, int directory, const std::string& pattern,
                                          const StoredShortNames& stored) {
    using R = Result<std::vector<FindData>>;
    const DirectoryListing listing = ListDirectoryAt(directory);
    if (!listing) return R::Failure(WinErrorFromErrno(errno));
    std::vector<Listed> names;
    while (dirent* entry = ::readdir(listing.get())) {
        const std::string name(entry->d_name);
        // An unfinished replacement of a killed run is nothing a script should see or match.
        if (name == "." || name == ".." || FileReplacement::IsTemporaryName(name)) continue;
        names.push_back(Listed{name, WindowsNameOf(name)});
    }
    // readdir promises no order, so the names are sorted by their Windows form before matching.
    std::sort(names.begin(), names.end(), [](const Listed& a, const Listed& b) { return NameLess(a.windows, b.windows); });

    std::vector<FindData> entries;
    if (!resolved.IsRoot()) {
        // FAT keeps "." and ".." as the first entries of every directory but the root.
        for (const char* dot : {".", ".."}) {
            // The dot entries obey the pattern too: "*.*" lists them, "*.txt" does not.
            if (!MatchesDosPattern(dot, pattern)) continue;
            struct stat status {};
            ::fstatat(directory, dot, &status, 0);
            FindData entry = MakeFindData(dot, EntryKind::Directory, status);
            // Replaces what MakeFindData worked out, so that the dot entries carry the directory
            // bit alone.
            entry.attributes = FILE_ATTRIBUTE_DIRECTORY;
            entries.push_back(std::move(entry));
        }
    }
    // Filled at the first match that needs it, and from all names rather than the matches alone:
    // index i then fits both lists, and the pattern has no say in the aliases.
    std::vector<std::string> shortNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!MatchesDosPattern(names[i].windows, pattern)) continue;
        struct stat status {};
        bool isLink = false;
        EntryKind kind = ClassifyEntryAt(directory, names[i].host, status, isLink);
        if (kind == EntryKind::Missing) continue;  // gone since the listing
        FindData entry = MakeFindData(names[i].windows, kind, status, isLink);
        if (stored) {
            // A medium's own 8.3 names, as the image stores them.
            if (auto alias = ShortNameOf(directory, names[i].host, stored)) entry.alternateFileName = *alias;
        } else {
            if (shortNames.empty()) {
                std::vector<std::string> windows;
                for (const Listed& name : names) windows.push_back(name.windows);
                shortNames = GenerateShortNames(windows);
            }
            entry.alternateFileName = shortNames[i];
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

// The system's matching on long names: a pattern ending in ".*" also matches the names
// its part before ".*" matches ("*.*" every name, "name.*" also "name"), and a pattern
// ending in "." matches names without a dot by its part before the dot ("*." names
// without extension).
bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
    if (Glob(name, pattern)) return true;
    // "*.*" fails on "readme" for want of a dot, then matches as "*". Each round drops two
    // characters, so the recursion ends.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchesDosPattern(name, pattern.substr(0, pattern.size() - 2));
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos) {
        // "*." on "readme" becomes "*" and matches. A pattern of nothing but dots leaves no part
        // to compare and fails.
        std::size_t keep = pattern.find_last_not_of('.');
        return keep != std::string_view::npos && Glob(name, pattern.substr(0, keep + 1));
    }
    return false;
}

// Any earlier search is dropped first, so after a failure the handle is closed and FindNext
// answers ERROR_INVALID_HANDLE. The caller's data is written only on success.
WinError FindHandle::FindFirst(const std::string& windowsPattern, FindData& data) {
    Close();
    if (windowsPattern.empty()) return ERROR_FILE_NOT_FOUND;
    if (windowsPattern.size() >= 2 && IsPathSeparator(windowsPattern[0]) && IsPathSeparator(windowsPattern[1]))
        return ERROR_BAD_NETPATH;

    // Without a separator the directory is "." behind any drive: "C:*.txt" splits into "C:." and
    // "*.txt".
    std::size_t prefix =
        windowsPattern.size() >= 2 && windowsPattern[1] == ':' && IsAsciiLetter(windowsPattern[0]) ? 2 : 0;
    std::size_t separator = windowsPattern.find_last_of("\\/");
    std::string directory;
    std::string pattern;
    if (separator == std::string::npos || separator < prefix) {
        directory = windowsPattern.substr(0, prefix) + ".";
        pattern = windowsPattern.substr(prefix);
    } else {
        // The separator stays with the directory, so "C:\*.*" searches "C:\" and not "C:".
        directory = windowsPattern.substr(0, separator + 1);
        pattern = windowsPattern.substr(separator + 1);
    }
    // A path ending in a separator, or a bare "C:", names nothing to search for.
    if (pattern.empty()) return ERROR_FILE_NOT_FOUND;

    auto resolved = ResolvePath(directory);
    if (!resolved) return resolved.Error();
    if (resolved->kind == EntryKind::OpaqueLink) return ERROR_ACCESS_DENIED;
    if (resolved->kind != EntryKind::Directory) return ERROR_PATH_NOT_FOUND;
    auto opened = OpenResolvedDirectory(*resolved, O_RDONLY);
    if (!opened) return opened.Error();
    const StoredShortNames stored = StoredShortNamesIn(resolved->parts.drive, resolved->names);
    auto entries = IsPlainName(pattern) ? FindOneName(opened->Get(), pattern, stored)
                                        : ListMatches(*resolved, opened->Get(), pattern, stored);
    if (!entries) return entries.Error();
    // No match at all is reported differently from running out later, which FindNext reports as
    // ERROR_NO_MORE_FILES.
    if (entries->empty()) return ERROR_FILE_NOT_FOUND;

    entries_ = std::move(*entries);
    open_ = true;
    // Entry 0 is handed out by this call, so FindNext starts at the second.
    next_ = 1;
    data = entries_[0];
    return ERROR_SUCCESS;
}

// Walks the entries stored by FindFirst, so later changes in the directory do not show. At the end
// the handle stays open and further calls repeat the same error.
WinError FindHandle::FindNext(FindData& data) {
    if (!open_) return ERROR_INVALID_HANDLE;
    if (next_ >= entries_.size()) return ERROR_NO_MORE_FILES;
    data = entries_[next_++];
    return ERROR_SUCCESS;
}

void FindHandle::Close() {
    entries_.clear();
    next_ = 0;
    open_ = false;
}

}  // namespace platform::kernel
