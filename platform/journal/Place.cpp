/*
 * Turns places into stored text, Windows names and host paths, and reads them back from text or
 * from recorded host paths. Both ways back go through SplitNames, which refuses a name that could
 * climb out of the root or stand for more than one level. Apart from reading a drive's link to
 * show a path, it works on the text of paths and does not check that an entry exists.
 */
#include "platform/journal/Place.h"

#include "platform/kernel/HostNames.h"

#include <unistd.h>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMachinePrefix = "./";

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<std::vector<std::string>> SplitNames(std::string_view text) {
    std::vector<std::string> names;
    // Empty text means the root itself, which has no names, and is no failure.
    if (text.empty()) return names;
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find('/', start);
        // Without a further slash the length is npos, which takes the rest of the text. "a//b" and
        // "a/" both yield an empty name here and are refused.
        const std::string_view name = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsPlainName(name)) return std::nullopt;
        names.emplace_back(name);
        if (slash == std::string_view::npos) return names;
        start = slash + 1;
    }
}

fs::path AbsoluteMachine(const fs::path& machineDirectory) {
    fs::path machine = fs::absolute(machineDirectory).lexically_normal();
    // "/srv/m/" keeps its trailing slash when normalized and so has no file name; its parent path
    // is "/srv/m". The root directory stays as it is.
    if (!machine.has_filename() && machine != machine.root_path()) machine = machine.parent_path();
    return machine;
}

// The root of a drive as the machine's link names it, without looking further.
fs::path ShownDriveRoot(const fs::path& machine, char drive) {
    // Setting bit 0x20 makes the letter lower case: 'C' (0x43) becomes 'c' (0x63), so the link is
    // "c:".
    const fs::path link = machine / "dosdevices" / (std::string(1, static_cast<char>(drive | 0x20)) + ":");
    char buffer[4096];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0) return link;
    // readlink writes no terminating NUL, so the length bounds the string.
    const fs::path target(std::string(buffer, static_cast<std::size_t>(length)));
    fs::path root = (target.is_absolute() ? target : link.parent_path() / target).lexically_normal();
    if (!root.has_filename() && root != root.root_path()) root = root.parent_path();
    return root;
}

}  // namespace

std::string Place::Relative() const {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += '/';
        text += name;
    }
    return text;
}

std::string Place::Text() const {
    if (InMachineDirectory()) return std::string(kMachinePrefix) + Relative();
    std::string text = std::string(1, drive) + ":";
    for (const std::string& name : names) text += "/" + name;
    return text;
}

std::string Place::Windows() const {
    if (InMachineDirectory()) return "";
    std::string text = std::string(1, drive) + ":\\";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += '\\';
        text += kernel::WindowsNameOf(names[i]);
    }
    return text;
}

std::optional<Place> ParsePlace(std::string_view text) {
    Place place;
    if (text.starts_with(kMachinePrefix)) {
        auto names = SplitNames(text.substr(kMachinePrefix.size()));
        if (!names) return std::nullopt;
        place.names = std::move(*names);
        return place;
    }
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'Z' || text[1] != ':') return std::nullopt;
    if (text.size() > 2 && text[2] != '/') return std::nullopt;
    auto names = SplitNames(text.size() > 2 ? text.substr(3) : std::string_view());
    // A root is written "C:" alone, so "C:/" is refused, while "C:/a" leaves "a" to split.
    if (!names || (text.size() > 2 && names->empty())) return std::nullopt;
    place.drive = text[0];
    place.names = std::move(*names);
    return place;
}

std::optional<Place> PlaceOfRecordedPath(const fs::path& machineDirectory, std::string_view host) {
    const fs::path path = fs::path(host).lexically_normal();
    const fs::path machine = AbsoluteMachine(machineDirectory);
    if (!path.is_absolute()) return std::nullopt;
    const fs::path relative = path.lexically_relative(machine);
    // With the machine at "/srv/m", "/srv/m/dosdevices/d:" becomes "dosdevices/d:", while "/srv/x"
    // becomes "../x" and is refused.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    // The machine directory itself comes out as ".", which SplitNames would refuse as a name, so
    // it is passed as empty text.
    auto names = SplitNames(relative == "." ? std::string() : relative.string());
    if (!names) return std::nullopt;
    Place place;
    place.names = std::move(*names);
    return place;
}

fs::path ShownHostPath(const fs::path& machineDirectory, const Place& place) {
    const fs::path machine = AbsoluteMachine(machineDirectory);
    fs::path path = place.InMachineDirectory() ? machine : ShownDriveRoot(machine, place.drive);
    for (const std::string& name : place.names) path /= name;
    return path;
}

}  // namespace platform::journal
