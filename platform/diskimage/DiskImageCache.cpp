// Unpacking of disk images into the machine directory, and the facts kept beside each tree.
#include "platform/diskimage/DiskImageCache.h"

#include "platform/diskimage/FatImage.h"
#include "platform/diskimage/ImageBytes.h"
#include "platform/diskimage/IsoImage.h"
#include "platform/diskimage/IsoNames.h"
#include "platform/diskimage/UnpackLock.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Console.h"
#include "platform/kernel/HostNames.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/kernel/WindowsName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::diskimage {

using kernel::ERROR_FILE_CORRUPT;
using kernel::ERROR_NO_MORE_FILES;
using kernel::ERROR_NOT_DOS_DISK;
using kernel::ERROR_SUCCESS;
using kernel::ERROR_WRITE_FAULT;
using kernel::MediumVolumeFacts;
using kernel::QuotedPath;
using kernel::WinError;
using kernel::WinErrorFromErrno;

namespace fs = std::filesystem;

namespace {

// Raised whenever the layout of a cache or what the readers make of an image changes, so
// that caches of an older engine are made again (2: the 8.3 names of FAT images kept;
// 4: both names of a CD's hard link hold the data, short CD files are damaged, CD names
// holding "/" or NUL left out).
constexpr int kCacheFormat = 4;
// Directories nest at most this deep on the disks; deeper ones cannot be reached by a path anyway.
constexpr std::size_t kMaxDepth = 64;

using Sink = std::function<bool(const char*, std::size_t)>;
using Producer = std::function<WinError(const Sink&)>;

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// What identifies the image's content without reading it: where it is, its size, its
// time of change and its inode.
std::string Stamp(const struct stat& status) {
    std::ostringstream stamp;
    stamp << kCacheFormat << ':' << status.st_size << ':' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec
          << ':' << status.st_dev << ':' << status.st_ino;
    return stamp.str();
}

// A CD's UTF-8 name as a Windows name; exact only when it maps back to the same text
// (well-formed, and every character in code page 1252).
std::string Utf8ToCp1252(std::string_view utf8, bool& exact) {
    std::string name = kernel::WindowsNameOf(utf8);
    exact = kernel::HostNameOf(name) == utf8;
    return name;
}

void MakeWritableAndRemove(const fs::path& directory) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(directory, error))) return;
    for (auto it = fs::recursive_directory_iterator(directory, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(directory.c_str(), 0755);
    fs::remove_all(directory, error);
}

// Writes the tree of an image below a root: only plain names, each name once without
// regard to case (the first wins, as a lookup would find it), directory times set last.
class TreeWriter {
public:
    explicit TreeWriter(fs::path root) : root_(std::move(root)) {}

    bool Directory(const std::vector<std::string>& components, std::int64_t writeTime) {
        fs::path host;
        if (!Claim(components, host)) return false;
        if (::mkdir(host.c_str(), 0755) != 0) return false;
        directoryTimes_.emplace_back(host, writeTime);
        return true;
    }

    struct FileFacts {
        std::int64_t writeTime = 0;
        bool readOnly = false;
        bool executable = false;
        std::uint64_t size = 0;
    };

    // The host path of the file written; none for an entry left out (a name that is not
    // plain or is taken already).
    std::optional<fs::path> File(const std::vector<std::string>& components, const FileFacts& facts,
                                 const Producer& produce) {
        fs::path host;
        if (!Claim(components, host)) return std::nullopt;
        const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            throw DiskImageError("cannot write " + QuotedPath(host) + ": " + std::strerror(errno),
                                 WinErrorFromErrno(errno));
        int writeErrno = 0;
        const WinError error = produce([&](const char* data, std::size_t length) {
            while (length > 0) {
                const ssize_t n = ::write(fd, data, length);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    writeErrno = n < 0 ? errno : ENOSPC;
                    return false;
                }
                data += n;
                length -= static_cast<std::size_t>(n);
            }
            return true;
        });
        if (writeErrno != 0) {
            ::close(fd);
            throw DiskImageError("cannot write " + QuotedPath(host) + ": " + std::strerror(writeErrno),
                                 WinErrorFromErrno(writeErrno));
        }
        if (error != ERROR_SUCCESS) {
            // The file keeps its size (a hole) so that listings show what the disk shows;
            // opening it gives the error instead of the bytes.
            if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(facts.size)) != 0) {
                const int truncateError = errno;
                ::close(fd);
                throw DiskImageError("cannot write " + QuotedPath(host) + ": " + std::strerror(truncateError),
                                     WinErrorFromErrno(truncateError));
            }
            damaged_.emplace_back(Relative(components), error);
        }
        const struct timespec times[2] = {{facts.writeTime, 0}, {facts.writeTime, 0}};
        ::futimens(fd, times);
        const mode_t mode = (facts.readOnly ? 0444 : 0644) | (facts.executable ? 0111 : 0);
        if (mode != 0644) ::fchmod(fd, mode);
        ::close(fd);
        return host;
    }

    // A second name of a file written already (a hard link on the disk): the same file on
    // the host, damaged as that one is.
    void Link(const std::vector<std::string>& components, const fs::path& existing, WinError damage) {
        fs::path host;
        if (!Claim(components, host)) return;
        if (::link(existing.c_str(), host.c_str()) != 0)
            throw DiskImageError("cannot write " + QuotedPath(host) + ": " + std::strerror(errno),
                                 WinErrorFromErrno(errno));
        if (damage != ERROR_SUCCESS) damaged_.emplace_back(Relative(components), damage);
    }

    void Damaged(const std::vector<std::string>& components, WinError error) {
        damaged_.emplace_back(Relative(components), error);
    }

    // The 8.3 name the image stores for an entry written; one that could not be typed
    // (a damaged entry) is no alias.
    void StoredShortName(const std::vector<std::string>& components, const std::string& shortName) {
        if (kernel::IsPlainFileName(shortName)) shortNames_.emplace_back(shortName, Relative(components));
    }

    // Directory times go last: writing the entries inside changes them. The lists go
    // beside the root, so that no listing of the drive shows them.
    void Finish(const fs::path& cacheDirectory) {
        for (auto it = directoryTimes_.rbegin(); it != directoryTimes_.rend(); ++it) {
            const struct timespec times[2] = {{it->second, 0}, {it->second, 0}};
            ::utimensat(AT_FDCWD, it->first.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        const fs::path damagedList = cacheDirectory / "damaged";
        std::ofstream list(damagedList, std::ios::binary | std::ios::trunc);
        for (const auto& [path, error] : damaged_) list << error << ' ' << path << '\n';
        if (!list.flush()) throw DiskImageError("cannot write " + QuotedPath(damagedList), ERROR_WRITE_FAULT);
        // Plain names hold no control character, so a tab and a line end separate them.
        const fs::path shortNameList = cacheDirectory / "shortnames";
        std::ofstream names(shortNameList, std::ios::binary | std::ios::trunc);
        for (const auto& [shortName, path] : shortNames_) names << shortName << '\t' << path << '\n';
        if (!names.flush()) throw DiskImageError("cannot write " + QuotedPath(shortNameList), ERROR_WRITE_FAULT);
    }

private:
    static std::string Relative(const std::vector<std::string>& components) {
        std::string path;
        for (const std::string& name : components) path += (path.empty() ? "" : "/") + kernel::HostNameOf(name);
        return path;
    }

    // The host path of a new entry, its missing parents made on the way; false for a
    // name that is not plain or is taken already.
    bool Claim(const std::vector<std::string>& components, fs::path& host) {
        if (components.empty() || components.size() > kMaxDepth) return false;
        host = root_;
        std::string key;
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (!kernel::IsPlainFileName(components[i])) return false;
            key.append("/").append(kernel::CharUpper(components[i]));
            // Host names are UTF-8, as the path layer writes and finds them.
            host /= kernel::HostNameOf(components[i]);
            const bool last = i + 1 == components.size();
            if (last) return taken_.insert(key).second;
            if (taken_.insert(key).second) {
                // A parent the image lists only through its children.
                if (::mkdir(host.c_str(), 0755) != 0) return false;
            }
        }
        return false;
    }

    fs::path root_;
    std::set<std::string> taken_;
    std::vector<std::pair<fs::path, std::int64_t>> directoryTimes_;
    std::vector<std::pair<std::string, WinError>> damaged_;
    std::vector<std::pair<std::string, std::string>> shortNames_;
};

void WalkFat(FatImage& fat, const FatEntry* directory, const std::vector<std::string>& path, TreeWriter& writer) {
    auto entries = fat.ReadDirectory(directory);
    if (!entries) {
        writer.Damaged(path, entries.Error());
        return;
    }
    for (const FatEntry& entry : *entries) {
        std::vector<std::string> child = path;
        child.push_back(entry.name);
        if (entry.IsDirectory()) {
            if (!writer.Directory(child, entry.writeTime)) continue;
            writer.StoredShortName(child, entry.shortName);
            WalkFat(fat, &entry, child, writer);
        } else {
            const TreeWriter::FileFacts facts{entry.writeTime, (entry.attributes & 0x01) != 0, false, entry.size};
            if (writer.File(child, facts, [&](const Sink& sink) { return fat.ReadFile(entry, sink); }))
                writer.StoredShortName(child, entry.shortName);
        }
    }
}

std::unique_ptr<FatImage> OpenFat(const ImageBytes& bytes, const fs::path& image) {
    auto fat = FatImage::Open(bytes);
    if (!fat) {
        throw DiskImageError(
            QuotedPath(image) + (fat.Error() == ERROR_NOT_DOS_DISK ? " is not a FAT or ISO 9660 disk image"
                                                                   : " is cut off: its FAT or root "
                                                                     "directory lies past its end"),
            fat.Error());
    }
    return std::move(*fat);
}

MediumVolumeFacts UnpackFat(FatImage& fat, TreeWriter& writer) {
    WalkFat(fat, nullptr, {}, writer);
    MediumVolumeFacts facts;
    facts.label = fat.Volume().label;
    facts.serialNumber = fat.Volume().serialNumber;
    facts.fileSystemName = "FAT";
    facts.bytesPerSector = fat.Volume().bytesPerSector;
    facts.sectorsPerCluster = fat.Volume().sectorsPerCluster;
    facts.totalClusters = fat.Volume().totalClusters;
    return facts;
}

// The share of a CD image read so far, rewritten in place on a terminal.
class UnpackProgress {
public:
    UnpackProgress(const fs::path& image, std::uint64_t size)
        : name_(image.filename().string()), size_(size), active_(kernel::StandardErrorIsTerminal()) {}
    ~UnpackProgress() {
        if (shown_ >= 0) kernel::WriteStandardError("\n");
    }
    void Update(std::uint64_t done) {
        if (!active_ || size_ == 0) return;
        const int percent = static_cast<int>(std::min<std::uint64_t>(done, size_) * 100 / size_);
        if (percent == shown_) return;
        shown_ = percent;
        kernel::WriteStandardError("\rReading " + name_ + ": " + std::to_string(percent) + "%");
    }

private:
    std::string name_;
    std::uint64_t size_;
    bool active_;
    int shown_ = -1;
};

std::vector<std::string> SplitIsoPath(const std::string& utf8, bool& usable) {
    std::vector<std::string> components;
    usable = true;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('/', start);
        if (end == std::string::npos) end = utf8.size();
        if (end > start) {
            bool exact = true;
            components.push_back(Utf8ToCp1252(std::string_view(utf8).substr(start, end - start), exact));
            if (!exact) usable = false;
        }
        start = end + 1;
    }
    return components;
}

MediumVolumeFacts UnpackIso(const ImageBytes& bytes, const IsoVolume& volume, const fs::path& image,
                            TreeWriter& writer) {
    auto reader = IsoReader::Open(image);
    if (!reader) throw DiskImageError(QuotedPath(image) + " is not a readable ISO 9660 image", reader.Error());
    UnpackProgress progress(image, bytes.Size());
    // Files may share their data on a CD; what is written stays within a few times the image.
    const std::uint64_t budget = bytes.Size() * 4 + (64u << 20);
    std::uint64_t written = 0;
    // The files written so far by their path on the CD, for the second names of a file.
    struct WrittenFile {
        std::optional<fs::path> host;
        std::uint64_t size = 0;
        WinError error = ERROR_SUCCESS;
    };
    std::map<std::string, WrittenFile> files;
    const std::vector<std::string> unplain = UnplainIsoPaths(bytes);
    IsoEntry entry;
    for (;;) {
        const WinError status = (*reader)->Next(entry);
        if (status == ERROR_NO_MORE_FILES) break;
        // A CD cut off before the rest of its directories: the files there cannot be named,
        // so they are not on the disk, as on a CD that is unreadable from that sector on.
        if (status != ERROR_SUCCESS) break;
        bool usable = true;
        std::vector<std::string> components = SplitIsoPath(entry.path, usable);
        if (!usable || components.empty() || IsAtOrBelowAny(entry.path, unplain)) continue;
        if (entry.directory) {
            writer.Directory(components, entry.writeTime);
        } else if (entry.regular && !entry.hardLinkTarget.empty()) {
            // libarchive gives the data with the first name only, the others as links of size 0.
            const auto target = files.find(entry.hardLinkTarget);
            if (target != files.end() && target->second.host) {
                writer.Link(components, *target->second.host, target->second.error);
            } else {
                const std::uint64_t size = target != files.end() ? target->second.size : 0;
                const TreeWriter::FileFacts facts{entry.writeTime, false, entry.executable, size};
                writer.File(components, facts, [](const Sink&) { return kernel::ERROR_CRC; });
            }
        } else if (entry.regular) {
            const TreeWriter::FileFacts facts{entry.writeTime, false, entry.executable, entry.size};
            WrittenFile& file = files[entry.path];
            file.size = entry.size;
            file.host = writer.File(components, facts, [&](const Sink& sink) {
                file.error = (*reader)->ReadData([&](const char* data, std::size_t size) {
                    written += size;
                    if (written > budget) return false;
                    return sink(data, size);
                });
                return file.error;
            });
            if (written > budget)
                throw DiskImageError(QuotedPath(image) + " holds far more data than its size", ERROR_FILE_CORRUPT);
        }
        progress.Update((*reader)->BytesRead());
    }
    progress.Update(bytes.Size());
    MediumVolumeFacts facts;
    facts.label = volume.label;
    facts.serialNumber = volume.serialNumber;
    facts.fileSystemName = "CDFS";
    facts.bytesPerSector = 2048;
    facts.sectorsPerCluster = 1;
    facts.totalClusters = volume.totalBlocks;
    return facts;
}

void WriteVolumeFacts(const fs::path& file, const std::string& source, const std::string& stamp,
                      const MediumVolumeFacts& facts) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // A label is bytes of the image: control characters would break the lines of this file.
    std::string label = facts.label;
    std::erase_if(label, [](char c) { return static_cast<unsigned char>(c) < 32; });
    out << "source=" << source << '\n'
        << "stamp=" << stamp << '\n'
        << "filesystem=" << facts.fileSystemName << '\n'
        << "label=" << label << '\n'
        << "serial=" << facts.serialNumber << '\n'
        << "bytesPerSector=" << facts.bytesPerSector << '\n'
        << "sectorsPerCluster=" << facts.sectorsPerCluster << '\n'
        << "totalClusters=" << facts.totalClusters << '\n';
    if (!out.flush()) throw DiskImageError("cannot write " + QuotedPath(file), ERROR_WRITE_FAULT);
}

std::map<std::string, std::string> ReadKeyValues(const fs::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::uint32_t Number(const std::map<std::string, std::string>& values, const std::string& key) {
    auto found = values.find(key);
    if (found == values.end()) return 0;
    return static_cast<std::uint32_t>(std::strtoul(found->second.c_str(), nullptr, 10));
}

bool IsUpToDate(const fs::path& cache, const std::string& stamp) {
    std::error_code error;
    return ReadKeyValues(cache / "volume")["stamp"] == stamp && fs::is_directory(cache / "root", error);
}

std::string StagingPrefix(const fs::path& cache) { return cache.filename().string() + ".new-"; }

// The trees of unpacks that were killed (<key>.new-<pid> of a process that no longer
// runs) would stay for good: each can hold most of an image.
void RemoveStagingTreesOfEndedProcesses(const fs::path& cache) {
    const std::string prefix = StagingPrefix(cache);
    std::error_code error;
    std::vector<fs::path> stale;
    for (auto it = fs::directory_iterator(cache.parent_path(), error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) stale.push_back(it->path());
    }
    for (const fs::path& tree : stale) MakeWritableAndRemove(tree);
}

}  // namespace

fs::path ImageCacheDirectory(const fs::path& machineDirectory, const fs::path& image) {
    std::error_code error;
    fs::path absolute = fs::absolute(image, error).lexically_normal();
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : absolute.string()) hash = (hash ^ c) * 1099511628211ull;
    return machineDirectory / "disk-images" / Hex(hash);
}

fs::path UnpackImage(const fs::path& machineDirectory, const fs::path& image) {
    std::error_code error;
    const fs::path absolute = fs::absolute(image, error).lexically_normal();
    auto bytes = FileImageBytes::Open(absolute);
    if (!bytes) {
        throw DiskImageError(
            QuotedPath(absolute) + (bytes.Error() == ERROR_NOT_DOS_DISK ? " is not a file" : " cannot be opened"),
            bytes.Error());
    }
    struct stat status {};
    if (::stat(absolute.c_str(), &status) != 0)
        throw DiskImageError(QuotedPath(absolute) + " cannot be opened", WinErrorFromErrno(errno));
    const std::string stamp = Stamp(status);
    const fs::path cache = ImageCacheDirectory(machineDirectory, absolute);
    if (IsUpToDate(cache, stamp)) return cache / "root";
    // An image that is no disk at all is refused before anything is written.
    const auto iso = ReadIsoVolume(**bytes);
    const std::unique_ptr<FatImage> fat = iso ? nullptr : OpenFat(**bytes, absolute);

    fs::create_directories(cache.parent_path(), error);
    // Engines started at once with the same image: one makes the cache, the others wait
    // and use it, instead of replacing the tree under each other's drives.
    const UnpackLock lock(cache);
    if (IsUpToDate(cache, stamp)) return cache / "root";
    RemoveStagingTreesOfEndedProcesses(cache);
    const fs::path staging = cache.parent_path() / (StagingPrefix(cache) + std::to_string(::getpid()));
    MakeWritableAndRemove(staging);
    if (::mkdir(staging.c_str(), 0755) != 0 || ::mkdir((staging / "root").c_str(), 0755) != 0)
        throw DiskImageError("cannot create " + QuotedPath(staging) + ": " + std::strerror(errno),
                             WinErrorFromErrno(errno));
    try {
        TreeWriter writer(staging / "root");
        const MediumVolumeFacts facts = iso ? UnpackIso(**bytes, *iso, absolute, writer) : UnpackFat(*fat, writer);
        writer.Finish(staging);
        WriteVolumeFacts(staging / "volume", absolute.string(), stamp, facts);
    } catch (...) {
        MakeWritableAndRemove(staging);
        throw;
    }
    // The stale cache goes only when the new one is complete.
    MakeWritableAndRemove(cache);
    if (::rename(staging.c_str(), cache.c_str()) != 0) {
        const int renameError = errno;
        MakeWritableAndRemove(staging);
        throw DiskImageError("cannot create " + QuotedPath(cache) + ": " + std::strerror(renameError),
                             WinErrorFromErrno(renameError));
    }
    return cache / "root";
}

std::optional<MediumVolumeFacts> ReadImageVolumeFacts(const fs::path& cacheDirectory) {
    const auto values = ReadKeyValues(cacheDirectory / "volume");
    if (values.find("stamp") == values.end()) return std::nullopt;
    MediumVolumeFacts facts;
    facts.label = values.count("label") != 0 ? values.at("label") : "";
    facts.fileSystemName = values.count("filesystem") != 0 ? values.at("filesystem") : "FAT";
    facts.serialNumber = Number(values, "serial");
    facts.bytesPerSector = Number(values, "bytesPerSector");
    facts.sectorsPerCluster = Number(values, "sectorsPerCluster");
    facts.totalClusters = Number(values, "totalClusters");
    return facts;
}

std::map<std::string, WinError> ReadDamagedEntries(const fs::path& cacheDirectory) {
    std::map<std::string, WinError> entries;
    std::ifstream in(cacheDirectory / "damaged", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        entries[line.substr(blank + 1)] = static_cast<WinError>(std::strtoul(line.c_str(), nullptr, 10));
    }
    return entries;
}

StoredShortNameMap ReadStoredShortNames(const fs::path& cacheDirectory) {
    StoredShortNameMap names;
    std::ifstream in(cacheDirectory / "shortnames", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string path = line.substr(tab + 1);
        const std::size_t slash = path.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash);
        names[directory].emplace_back(line.substr(0, tab), path.substr(slash + 1));
    }
    return names;
}

}  // namespace platform::diskimage
