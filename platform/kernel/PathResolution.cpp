// Resolution of Windows paths of the machine to host paths.
#include "platform/kernel/PathResolution.h"

#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/Machine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

bool NameLess(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
        auto cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string WindowsPathParts::ToString() const {
    std::string text(1, drive);
    text += ":\\";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '\\';
        text += components[i];
    }
    return text;
}

std::vector<std::string> SplitLexically(std::string_view text, std::vector<std::string> base) {
    std::size_t position = 0;
    while (position <= text.size()) {
        std::size_t end = position;
        while (end < text.size() && !IsPathSeparator(text[end])) ++end;
        std::string name(text.substr(position, end - position));
        position = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!base.empty()) base.pop_back();
            continue;
        }
        // The system drops trailing dots and blanks of a name ("file." is "file").
        std::size_t keep = name.find_last_not_of(". ");
        if (keep != std::string::npos) name.resize(keep + 1);
        base.push_back(std::move(name));
    }
    return base;
}

namespace {

[[nodiscard]] WinError CheckComponents(const std::vector<std::string>& components) {
    for (const std::string& name : components) {
        if (name.size() > 255) return ERROR_FILENAME_EXCED_RANGE;
        if (std::any_of(name.begin(), name.end(), IsInvalidNameCharacter)) return ERROR_INVALID_NAME;
    }
    return ERROR_SUCCESS;
}

// As many hops as Linux follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

bool IsInside(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string CanonicalOrWeak(const fs::path& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
    std::error_code error;
    fs::path weak = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal().string() : weak.string();
}

}  // namespace

bool LinkStaysInsideDrives(const fs::path& link) {
    if (!Machine::HasCurrent()) return false;
    const Machine& machine = Machine::Current();
    std::vector<std::string> roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (auto root = machine.DriveRoot(letter)) roots.push_back(CanonicalOrWeak(*root));
    }
    auto inside = [&](const std::string& path) {
        return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return IsInside(path, root); });
    };
    // Every hop of a chain is judged, not only the first: a link inside may name another
    // that leads out, and a dangling one must not be taken for the place it names.
    fs::path current = link;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) return false;
        fs::path target(std::string(buffer, static_cast<std::size_t>(length)));
        if (target.is_relative()) target = current.parent_path() / target;
        target = target.lexically_normal();
        const std::string name = target.filename().string();
        const fs::path next = name.empty() || name == "." || name == ".."
                                  ? fs::path(CanonicalOrWeak(target))
                                  : fs::path(CanonicalOrWeak(target.parent_path())) / name;
        if (!inside(next.string())) return false;
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        current = next;
    }
    return false;  // a loop, or a chain longer than the system follows
}

Result<WindowsPathParts> ParseWindowsPath(const std::string& windowsPath) {
    using R = Result<WindowsPathParts>;
    if (windowsPath.empty()) return R::Failure(ERROR_PATH_NOT_FOUND);
    if (windowsPath.size() >= 2 && IsPathSeparator(windowsPath[0]) && IsPathSeparator(windowsPath[1]))
        return R::Failure(ERROR_BAD_NETPATH);

    WindowsPathParts parts;
    std::string_view rest(windowsPath);
    Machine* machine = Machine::HasCurrent() ? &Machine::Current() : nullptr;
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' && IsAsciiLetter(windowsPath[0])) {
        parts.drive = ToUpperAscii(windowsPath[0]);
        rest.remove_prefix(2);
    } else {
        parts.drive = machine ? machine->CurrentDrive() : 'C';
    }

    std::vector<std::string> base;
    if (rest.empty() || !IsPathSeparator(rest[0])) {
        std::string current =
            machine ? machine->DriveCurrentDirectory(parts.drive) : std::string(1, parts.drive) + ":\\";
        base = SplitLexically(std::string_view(current).substr(2), {});
    }
    parts.components = SplitLexically(rest, std::move(base));
    if (WinError error = CheckComponents(parts.components)) return R::Failure(error);
    return parts;
}

namespace {

// FindNameInDirectory with the lstat of the name found, so that resolution looks at
// each component once; the exact name is tried before the directory is read.
Result<std::string> LookUpName(const fs::path& directory, std::string_view name, struct stat& status) {
    using R = Result<std::string>;
    fs::path exact = directory / std::string(name);
    if (::lstat(exact.c_str(), &status) == 0) return std::string(name);
    if (errno != ENOENT) return R::Failure(WinErrorFromErrno(errno));

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) return R::Failure(WinErrorFromErrno(errno));
    std::string best;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..") continue;
        if (EqualsIgnoreCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    if (!best.empty() && ::lstat((directory / best).c_str(), &status) != 0) best.clear();  // gone since the listing
    return best;
}

}  // namespace

Result<std::string> FindNameInDirectory(const fs::path& directory, std::string_view name) {
    struct stat status {};
    return LookUpName(directory, name, status);
}

Result<std::vector<std::string>> ListDirectory(const fs::path& directory) {
    using R = Result<std::vector<std::string>>;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir) return R::Failure(WinErrorFromErrno(errno));
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

EntryKind ClassifyEntry(const fs::path& host, struct stat& status, bool& isLink) {
    isLink = false;
    if (::lstat(host.c_str(), &status) != 0) return EntryKind::Missing;
    if (!S_ISLNK(status.st_mode)) return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
    isLink = true;
    if (!LinkStaysInsideDrives(host)) return EntryKind::OpaqueLink;
    struct stat target {};
    if (::stat(host.c_str(), &target) != 0)
        return EntryKind::File;  // a dangling link inside the drives: opening it finds nothing
    status = target;
    return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

Result<ResolvedPath> ResolveParts(const WindowsPathParts& parts) {
    using R = Result<ResolvedPath>;
    if (!Machine::HasCurrent()) return R::Failure(ERROR_PATH_NOT_FOUND);
    ResolvedPath resolved;
    auto root = Machine::Current().DriveRoot(parts.drive, resolved.status);
    if (!root) return R::Failure(root.Error() == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : root.Error());

    resolved.parts = parts;
    resolved.root = *root;
    resolved.parent = *root;
    resolved.host = *root;
    resolved.kind = EntryKind::Directory;
    resolved.writeProtected = Machine::Current().MediumOf(parts.drive) != nullptr;

    const auto& components = parts.components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        struct stat status {};
        auto name = LookUpName(resolved.host, components[i], status);
        if (!name) return R::Failure(name.Error() == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : name.Error());
        resolved.parent = resolved.host;
        if (name->empty()) {
            if (!last) return R::Failure(ERROR_PATH_NOT_FOUND);
            // A new name is created as written.
            resolved.names.push_back(components[i]);
            resolved.host = resolved.parent / components[i];
            resolved.kind = EntryKind::Missing;
            resolved.isLink = false;
            resolved.status = {};
            break;
        }
        resolved.names.push_back(*name);
        resolved.host = resolved.parent / *name;
        if (S_ISLNK(status.st_mode)) {
            resolved.kind = ClassifyEntry(resolved.host, resolved.status, resolved.isLink);
        } else {
            resolved.status = status;
            resolved.isLink = false;
            resolved.kind = S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
        }
        if (last) break;
        if (resolved.kind == EntryKind::OpaqueLink) return R::Failure(ERROR_ACCESS_DENIED);
        if (resolved.kind != EntryKind::Directory) return R::Failure(ERROR_PATH_NOT_FOUND);
    }
    return resolved;
}

Result<ResolvedPath> ResolvePath(const std::string& windowsPath) {
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return Result<ResolvedPath>::Failure(parts.Error());
    return ResolveParts(*parts);
}

Result<ResolvedPath> ResolveExisting(const std::string& windowsPath) {
    auto resolved = ResolvePath(windowsPath);
    if (resolved && !resolved->Exists()) return Result<ResolvedPath>::Failure(ERROR_FILE_NOT_FOUND);
    return resolved;
}

}  // namespace platform::kernel
