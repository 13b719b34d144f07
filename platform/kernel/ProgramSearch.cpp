// The search for programs in the order of the system.
#include "platform/kernel/ProgramSearch.h"

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Environment.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/System.h"

namespace platform::kernel {

namespace {

// A colon counts as a directory too, so a name such as "C:SETUP" is resolved directly and skips
// the directory search.
bool HasDirectory(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

// The dot is looked for only behind the last separator: "C:\APP.DIR\RUN" becomes
// "C:\APP.DIR\RUN.exe", while "RUN.COM" and even "RUN." stay as they are.
std::string WithDefaultExtension(std::string name) {
    const std::size_t separator = name.find_last_of("\\/:");
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    if (name.find('.', start) == std::string::npos) name += ".exe";
    return name;
}

// No backslash follows a bare drive: "C:" and "A.EXE" give "C:A.EXE", relative to that drive's
// current directory, where "C:\A.EXE" would name the root.
std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && (IsPathSeparator(directory.back()) || directory.back() == ':')) return directory + name;
    return directory + "\\" + name;
}

// The directories searched for a name without a directory, in the system's order.
std::vector<std::string> SearchDirectories() {
    std::vector<std::string> directories;
    const std::string module = GetModuleFileName();
    const std::size_t separator = module.find_last_of("\\/");
    // The separator stays on the directory: "D:\SETUP.EXE" gives "D:\", not "D:", which would mean
    // the drive's current directory.
    if (separator != std::string::npos) directories.push_back(module.substr(0, separator + 1));
    directories.push_back(GetCurrentDirectory());
    directories.push_back(GetSystemDirectory());
    directories.push_back(GetWindowsDirectory());
    const std::string path = GetEnvironmentVariable("PATH").value_or("");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        // Empty entries are dropped, so "A;;B" gives A and B. The last entry ends at path.size(),
        // which moves start past the end and stops the loop.
        if (end > start) directories.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return directories;
}

}  // namespace

Result<ResolvedPath> LocateProgram(const std::string& name) {
    using R = Result<ResolvedPath>;
    const std::string file = WithDefaultExtension(name);
    if (HasDirectory(file)) {
        auto resolved = ResolveExisting(file);
        if (resolved && resolved->kind != EntryKind::File) return R::Failure(ERROR_ACCESS_DENIED);
        return resolved;
    }
    for (const std::string& directory : SearchDirectories()) {
        auto resolved = ResolveExisting(Join(directory, file));
        // A failure in one directory, or a directory that bears the program's name, only moves the
        // search on; the individual errors are not kept.
        if (resolved && resolved->kind == EntryKind::File) return resolved;
    }
    return R::Failure(ERROR_FILE_NOT_FOUND);
}

Result<std::string> FindProgram(const std::string& name) {
    auto located = LocateProgram(name);
    if (!located) return Result<std::string>::Failure(located.Error());
    return located->parts.ToString();
}

Result<LocatedCommand> LocateCommand(std::string_view line) {
    using R = Result<LocatedCommand>;
    // This value is returned unchanged only when the line yields no candidate at all.
    WinError firstError = ERROR_FILE_NOT_FOUND;
    bool first = true;
    for (const ProgramCandidate& candidate : ProgramCandidates(line)) {
        auto located = LocateProgram(candidate.name);
        // restStart is an offset into line; the arguments are copied, so the result does not
        // depend on the caller's text.
        if (located) return LocatedCommand{std::move(*located), std::string(line.substr(candidate.restStart))};
        if (first) firstError = located.Error();
        first = false;
    }
    return R::Failure(firstError);
}

}  // namespace platform::kernel
