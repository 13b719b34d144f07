// Walks the directory records of the primary and the Joliet tree, with bounds, depth and
// loop limits, since the image may be hostile.
#include "platform/diskimage/IsoNames.h"

#include "platform/diskimage/IsoImage.h"
#include "platform/kernel/HostNames.h"

#include <array>
#include <cstdint>
#include <set>

namespace platform::diskimage {

namespace {

constexpr std::uint64_t kBlock = 2048;
constexpr int kMaxDescriptors = 64;
constexpr int kMaxDepth = 64;
// A directory larger than this is damage, not a directory; its entries are not checked.
constexpr std::uint32_t kMaxDirectorySize = 16u << 20;
constexpr int kMaxContinuations = 16;

std::uint32_t Le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::string Utf16BeToUtf8(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char32_t c = static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < size) {
            const char32_t low = static_cast<char32_t>((bytes[i + 2] << 8) | bytes[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        kernel::AppendUtf8(out, c);
    }
    return out;
}

// The version suffix of ISO 9660 and Joliet file names, which libarchive drops.
std::string WithoutVersion(std::string name) {
    if (name.size() > 2 && name.ends_with(";1")) name.resize(name.size() - 2);
    return name;
}

class TreeCheck {
public:
    TreeCheck(const ImageBytes& bytes, bool joliet, std::vector<std::string>& unplain)
        : bytes_(bytes), joliet_(joliet), unplain_(unplain), budget_(bytes.Size() + (16u << 20)) {}

    void Directory(std::uint32_t extent, std::uint32_t size, const std::string& path, int depth) {
        if (depth > kMaxDepth || size > kMaxDirectorySize || size > budget_ || !visited_.insert(extent).second) return;
        budget_ -= size;
        struct Subdirectory {
            std::uint32_t extent;
            std::uint32_t size;
            std::string path;
        };
        std::vector<Subdirectory> subdirectories;
        {
            std::vector<std::uint8_t> data(size);
            if (!bytes_.Read(static_cast<std::uint64_t>(extent) * kBlock, data.data(), data.size())) return;
            std::size_t at = 0;
            while (at < data.size()) {
                const std::size_t length = data[at];
                if (length == 0) {
                    at = (at / kBlock + 1) * kBlock;  // records do not cross a block: the rest is padding
                    continue;
                }
                if (length < 34 || at + length > data.size()) break;
                const std::uint8_t* record = &data[at];
                at += length;
                const std::size_t nameLength = record[32];
                if (33 + nameLength > length) break;
                if (nameLength == 1 && record[33] <= 1) continue;  // "." and ".."
                const std::string name = Name(record, length, nameLength);
                const std::string child = path.empty() ? name : path + "/" + name;
                if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
                    // libarchive's path ends at the NUL: so does the path the entry is known by.
                    unplain_.push_back(child.substr(0, child.find('\0')));
                } else if ((record[25] & 0x02) != 0) {
                    subdirectories.push_back({Le32(&record[2]), Le32(&record[10]), child});
                }
            }
        }
        // The directory's bytes are freed first: only one directory is held at a time.
        for (const Subdirectory& subdirectory : subdirectories)
            Directory(subdirectory.extent, subdirectory.size, subdirectory.path, depth + 1);
    }

private:
    std::string Name(const std::uint8_t* record, std::size_t length, std::size_t nameLength) {
        if (joliet_) return WithoutVersion(Utf16BeToUtf8(&record[33], nameLength));
        // Rock Ridge: NM entries in the system use area (and its continuations) replace the name.
        const std::size_t systemUse = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
        std::string alternate;
        bool found = false;
        std::vector<std::uint8_t> area;
        if (systemUse < length) area.assign(record + systemUse, record + length);
        for (int continuation = 0; continuation <= kMaxContinuations && !area.empty(); ++continuation) {
            std::vector<std::uint8_t> next;
            for (std::size_t i = 0; i + 4 <= area.size();) {
                const std::size_t entryLength = area[i + 2];
                if (entryLength < 4 || i + entryLength > area.size()) break;
                if (area[i] == 'N' && area[i + 1] == 'M' && entryLength >= 5) {
                    found = true;
                    alternate.append(reinterpret_cast<const char*>(&area[i + 5]), entryLength - 5);
                } else if (area[i] == 'C' && area[i + 1] == 'E' && entryLength >= 28) {
                    const std::uint32_t size = Le32(&area[i + 20]);
                    if (size <= kBlock) {
                        next.resize(size);
                        if (!bytes_.Read(static_cast<std::uint64_t>(Le32(&area[i + 4])) * kBlock + Le32(&area[i + 12]),
                                         next.data(), size))
                            next.clear();
                    }
                } else if (area[i] == 'S' && area[i + 1] == 'T') {
                    break;
                }
                i += entryLength;
            }
            area = std::move(next);
        }
        if (found) return alternate;
        return WithoutVersion(std::string(reinterpret_cast<const char*>(&record[33]), nameLength));
    }

    const ImageBytes& bytes_;
    bool joliet_;
    std::vector<std::string>& unplain_;
    std::set<std::uint32_t> visited_;
    // Directories that overlap could make the walk read the image many times over; a real
    // CD's directories together are far smaller than the CD.
    std::uint64_t budget_;
};

}  // namespace

std::vector<std::string> UnplainIsoPaths(const ImageBytes& bytes) {
    std::vector<std::string> unplain;
    bool primary = false;
    for (int index = 0; index < kMaxDescriptors; ++index) {
        std::array<std::uint8_t, kBlock> descriptor{};
        if (!bytes.Read((16 + static_cast<std::uint64_t>(index)) * kBlock, descriptor.data(), descriptor.size())) break;
        if (std::string_view(reinterpret_cast<const char*>(&descriptor[1]), 5) != "CD001" || descriptor[0] == 255)
            break;
        const bool joliet = IsJolietDescriptor(descriptor.data());
        if (!joliet && (descriptor[0] != 1 || primary)) continue;
        if (!joliet) primary = true;
        const std::uint8_t* root = &descriptor[156];
        TreeCheck(bytes, joliet, unplain).Directory(Le32(&root[2]), Le32(&root[10]), "", 0);
    }
    return unplain;
}

bool IsAtOrBelowAny(const std::string& path, const std::vector<std::string>& paths) {
    for (const std::string& unplain : paths) {
        if (path.starts_with(unplain) && (path.size() == unplain.size() || path[unplain.size()] == '/')) return true;
    }
    return false;
}

}  // namespace platform::diskimage
