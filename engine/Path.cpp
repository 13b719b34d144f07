/*
 * Edits Windows paths as text and carries out file system work on them. Assign, AppendComponent
 * and Qualify bring the text into one form through Normalize, with single backslashes between
 * components, and the walks over components rely on that form. PathStatus and MakeDirectories go
 * down from the root one component at a time with NextComponent, while DeleteTree recurses over
 * the entries that FileFinder lists. Failures come back as status or error codes, except in
 * DeleteTree, which ignores them.
 */
#include "engine/Path.h"

#include "engine/FileFinder.h"
#include "platform/kernel/FileSystem.h"

namespace engine {

namespace kernel = platform::kernel;

void Path::Assign(std::string_view text) {
    text_.assign(text);
    Normalize();
}

// "//srv//share/a" becomes "\\srv\share\a": slashes turn into backslashes, and a repeated one is
// dropped unless it is the second character.
void Path::Normalize() {
    std::string out;
    out.reserve(text_.size());
    for (char c : text_) {
        if (c == '/') c = '\\';
        // The second character may repeat the separator: a network path keeps its "\\".
        if (c == '\\' && !out.empty() && out.back() == '\\' && out.size() != 1) continue;
        out.push_back(c);
    }
    text_ = std::move(out);
}

void Path::AppendComponent(std::string_view text) {
    // The separator is added even behind an existing one, because Normalize merges the two: "C:\"
    // and "a" give "C:\a". An empty path gets none and so stays relative.
    if (!text_.empty()) text_.push_back('\\');
    text_.append(text);
    Normalize();
}

// Each round overwrites removed, so it ends up with the component cut last: two rounds on "C:\a\b"
// leave "C:" and hand back "a". The loop stops early when no separator is left. A trailing
// separator counts as an empty component.
void Path::StripComponents(int n, std::string* removed) {
    for (int i = 0; i < n; ++i) {
        const std::size_t last = text_.rfind('\\');
        if (last == std::string::npos) return;
        if (removed != nullptr) *removed = text_.substr(last + 1);
        text_.resize(last);
    }
}

// Start with position 0 and go on while it is not negative. For "C:\a" the calls give "C:" with
// position 3, then "a" with -1. After a trailing separator one more, empty component follows.
std::string Path::NextComponent(int& position) const {
    const auto start = static_cast<std::size_t>(position);
    const std::size_t separator = text_.find('\\', start);
    if (separator == std::string::npos) {
        position = -1;
        return text_.substr(std::min(start, text_.size()));
    }
    position = static_cast<int>(separator + 1);
    return text_.substr(start, separator - start);
}

// Normalizes the path first and so may change it. "C:a" and "\a" do not count as absolute.
bool Path::IsAbsolute() {
    Normalize();
    if (text_.size() > 2 && text_.starts_with("\\\\")) return true;
    return text_.size() >= 3 && text_[1] == ':' && text_[2] == '\\';
}

bool Path::EndsWithSeparator() const { return !text_.empty() && text_.back() == '\\'; }

void Path::Qualify(std::string_view base) {
    if (!IsAbsolute()) {
        if (text_.size() >= 2 && text_[1] == ':') {
            // A path with a drive but no root is taken from the root of that drive and base is
            // ignored: "C:a" becomes "C:\a".
            text_ = text_.substr(0, 2) + "\\" + text_.substr(2);
        } else {
            text_ = std::string(base) + "\\" + text_;
        }
    }
    Normalize();
}

void Path::MakeAbsolute(int drive) {
    if (text_.size() >= 2 && text_[1] == ':') {
        // Clearing this bit turns a lower-case letter into upper case, so "c:" and "C:" both give
        // drive 3.
        const char letter = static_cast<char>(text_[0] & ~0x20);
        drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
    }
    const auto current = kernel::GetDriveCurrentDirectory(drive);
    // If the current directory cannot be read, the base is empty and "a" becomes "\a".
    Qualify(current ? *current : std::string());
}

namespace {

// The parts joined in order give the path again: directory keeps its last separator and extension
// its dot.
struct SplitPath {
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
};

// The C runtime's _splitpath.
SplitPath Split(const std::string& path) {
    SplitPath parts;
    std::size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        rest = 2;
    }
    const std::size_t lastSeparator = path.find_last_of("\\/");
    std::size_t nameStart = rest;
    if (lastSeparator != std::string::npos && lastSeparator >= rest) {
        parts.directory = path.substr(rest, lastSeparator + 1 - rest);
        nameStart = lastSeparator + 1;
    }
    const std::string file = path.substr(nameStart);
    // The last dot counts, so "a.tar.gz" has the name "a.tar" and the extension ".gz".
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

}  // namespace

std::string Path::SelectParts(std::string_view selector) const {
    SplitPath parts = Split(text_);
    if (!parts.directory.empty() && (parts.directory.back() == '\\' || parts.directory.back() == '/')) {
        parts.directory.pop_back();
    }
    std::string result;
    std::size_t next = 0;
    auto take = [&](char c) {
        if (next < selector.size() && selector[next] == c) {
            ++next;
            return true;
        }
        return false;
    };
    if (take('d') && !parts.drive.empty()) result.push_back(parts.drive[0]);
    if (take(':')) result.push_back(':');
    if (take('\\')) result.push_back('\\');
    // Leaves out the leading separator, which the selector asks for by its own backslash.
    if (take('p') && parts.directory.size() > 1) result += parts.directory.substr(1);
    // For a file in the root, p adds nothing and the first backslash is already there; the test
    // keeps "C:\b.txt" from getting two.
    if (take('\\') && (result.empty() || result.back() != '\\')) result.push_back('\\');
    if (take('n')) result += parts.name;
    if (take('.') && !parts.extension.empty()) result.push_back('.');
    if (take('e') && !parts.extension.empty()) result += parts.extension.substr(1);
    return result;
}

// Makes the stored path absolute as a side effect. Each longer prefix is then looked up, so the
// result tells a missing last component from a missing directory above it. The root itself is not
// looked up, and a bare root counts as a directory.
int Path::PathStatus() {
    MakeAbsolute(0);
    int position = 0;
    std::string current;
    if (text_.starts_with("\\\\")) {
        // The network prefix \\server\share is the first component.
        const std::size_t share = text_.find('\\', 2);
        const std::size_t end = share == std::string::npos ? std::string::npos : text_.find('\\', share + 1);
        current = text_.substr(0, end);
        position = end == std::string::npos ? -1 : static_cast<int>(end + 1);
    } else {
        current = NextComponent(position);
    }
    int status = PATH_IS_DIRECTORY;
    while (position >= 0) {
        const std::string component = NextComponent(position);
        // Just a trailing separator is left, so the status of the component before it stands.
        if (component.empty()) break;
        current += "\\" + component;
        const bool last = position < 0;
        const auto found = kernel::Stat(current);
        if (!found) return last ? PATH_LAST_MISSING : PATH_DIRECTORY_MISSING;
        status = found->directory ? PATH_IS_DIRECTORY : PATH_IS_FILE;
        if (last) break;
        // Something still follows, if only a trailing separator, so a file cannot stand here.
        if (!found->directory) return PATH_FILE_IN_MIDDLE;
    }
    return status;
}

// Returns 0 or the system's error. With includeLast false the last component is taken for a file
// name: "C:\a\b.txt" creates just "C:\a". Directories made before a failure stay.
std::uint32_t Path::MakeDirectories(bool includeLast) {
    // Most calls find everything in place: one look at the deepest directory spares the
    // walk from the root.
    Path deepest(text_);
    // One strip removes either the empty component behind a trailing separator or the file name,
    // which leaves the same directory that the walk would reach last.
    if (deepest.EndsWithSeparator() || !includeLast) deepest.StripComponents(1);
    if (const auto found = FileFinder::FindOne(deepest.Text(), kernel::FILE_ATTRIBUTE_DIRECTORY);
        found && (*found & kernel::FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    int position = 0;
    // The first component is where the walk starts and is never created itself.
    std::string current = NextComponent(position);
    while (position >= 0) {
        const std::string component = NextComponent(position);
        const bool last = position < 0;
        if (last && !includeLast) return 0;
        // A trailing separator names no further directory.
        if (component.empty()) continue;
        const std::string next = current + "\\" + component;
        const auto found = FileFinder::FindOne(next, kernel::FILE_ATTRIBUTE_DIRECTORY);
        if (found) {
            // A file already has the name of the directory needed; it is left alone and the call
            // fails.
            if ((*found & kernel::FILE_ATTRIBUTE_DIRECTORY) == 0) return kernel::ERROR_ACCESS_DENIED;
        } else if (const kernel::WinError error = kernel::CreateDirectory(next); error != 0) {
            return error;
        }
        current = next;
    }
    return 0;
}

void Path::DeleteTree() {
    // A link is removed itself; its target, inside the machine or not, is left alone.
    if (const auto attributes = kernel::GetFileAttributes(text_);
        attributes && (*attributes & kernel::FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // DeleteTree ignores failures: what cannot be removed stays.
        if (kernel::RemoveDirectory(text_) != 0) (void)kernel::DeleteFile(text_);
        return;
    }
    // Hidden and system entries have to be listed too, since one left behind would keep the
    // directory from being removed.
    constexpr std::uint32_t kEverything =
        kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM | kernel::FILE_ATTRIBUTE_DIRECTORY;
    FileFinder finder(text_, "*.*", kEverything);
    for (std::uint32_t error = finder.FindFirst(); error == 0; error = finder.FindNext()) {
        const std::string name = finder.FoundName();
        // Following these two would recurse into the same directory without end or climb into its
        // parent.
        if (name == "." || name == "..") continue;
        Path entry(text_);
        entry.AppendComponent(name);
        const std::uint32_t attributes = finder.Attributes();
        if ((attributes & kernel::FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The nested call makes the link test again for its own path, so a link inside the
            // tree is not followed either.
            entry.DeleteTree();
            continue;
        }
        constexpr std::uint32_t kProtected =
            kernel::FILE_ATTRIBUTE_READONLY | kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM;
        // Windows refuses to delete a read-only file, so the attributes are cleared first.
        if ((attributes & kProtected) != 0) entry.SetAttributes(0);
        entry.RemoveFile();
    }
    // The search must be closed before the removal, because an open search handle keeps the
    // directory in use.
    finder.EndFind();
    (void)kernel::RemoveDirectory(text_);  // what cannot be removed stays
}

std::uint32_t Path::SetAttributes(std::uint32_t attributes) { return kernel::SetFileAttributes(text_, attributes); }

std::uint32_t Path::RemoveFile() { return kernel::DeleteFile(text_); }

}  // namespace engine
