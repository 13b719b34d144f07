// ISO 9660 images: the volume descriptors by hand (libarchive does not report the
// volume identifier), the directory tree and the file data through libarchive.
#include "platform/diskimage/IsoImage.h"

#include "platform/kernel/CodePage.h"

#include <array>

#include <archive.h>
#include <archive_entry.h>

namespace platform::diskimage {

using kernel::ERROR_CRC;
using kernel::ERROR_NO_MORE_FILES;
using kernel::ERROR_NOT_DOS_DISK;
using kernel::ERROR_NOT_ENOUGH_MEMORY;
using kernel::ERROR_SECTOR_NOT_FOUND;
using kernel::ERROR_SUCCESS;
using kernel::ERROR_WRITE_FAULT;
using kernel::Result;
using kernel::WinError;

namespace {

constexpr std::uint64_t kBlock = 2048;
// Descriptors start at block 16 and end with a terminator; no image needs more than a few.
constexpr int kMaxDescriptors = 64;

// A text of blanks only becomes empty, which lets ReadIsoVolume treat a blank Joliet label as
// absent.
std::string TrimBlanks(std::string text) {
    const std::size_t keep = text.find_last_not_of(' ');
    text.resize(keep == std::string::npos ? 0 : keep + 1);
    return text;
}

// Each pair of bytes is one character, high byte first: 00 41 gives "A". A single byte left over
// at the end is dropped, so the loop never reads past size.
std::string UcsBigEndianToCp1252(const std::uint8_t* bytes, std::size_t size) {
    std::u32string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]));
    return kernel::EncodeCp1252(text);
}

}  // namespace

bool IsJolietDescriptor(const std::uint8_t* descriptor) {
    return descriptor[0] == 2 && descriptor[88] == '%' && descriptor[89] == '/' &&
           (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E');
}

// A failed read, a wrong signature or a terminator ends the walk without an error of its own; the
// result then depends only on whether a primary descriptor was seen before that.
Result<IsoVolume> ReadIsoVolume(const ImageBytes& bytes) {
    using R = Result<IsoVolume>;
    IsoVolume volume;
    bool primary = false;
    std::string jolietLabel;
    for (int index = 0; index < kMaxDescriptors; ++index) {
        std::array<std::uint8_t, kBlock> descriptor{};
        // Index 0 reads at 16 * 2048 = 32768. Only whole descriptors are taken, so an image cut
        // inside one ends the walk here.
        if (!bytes.Read((16 + static_cast<std::uint64_t>(index)) * kBlock, descriptor.data(), descriptor.size())) break;
        if (std::string_view(reinterpret_cast<const char*>(&descriptor[1]), 5) != "CD001") break;
        if (descriptor[0] == 255) break;
        // The first primary descriptor decides size and serial number. A later one falls through
        // to the Joliet test, which its type 1 does not pass.
        if (descriptor[0] == 1 && !primary) {
            primary = true;
            volume.label = TrimBlanks(std::string(reinterpret_cast<const char*>(&descriptor[40]), 32));
            // The block count is stored low byte first here: 00 10 00 00 gives 4096 blocks, or 8
            // MiB.
            volume.totalBlocks = static_cast<std::uint32_t>(descriptor[80]) | (descriptor[81] << 8) |
                                 (descriptor[82] << 16) | (static_cast<std::uint32_t>(descriptor[83]) << 24);
            // The system derives the serial number from the descriptor's bytes.
            std::uint32_t hash = 2166136261u;
            // This is FNV-1a over all 2048 bytes, wrapping at 32 bits. The order of XOR and
            // multiply matters: changing it, or leaving bytes out, would give the same image
            // another serial number.
            for (std::uint8_t byte : descriptor) hash = (hash ^ byte) * 16777619u;
            volume.serialNumber = hash;
        } else if (IsJolietDescriptor(descriptor.data())) {
            jolietLabel = TrimBlanks(UcsBigEndianToCp1252(&descriptor[40], 32));
        }
    }
    if (!primary) return R::Failure(ERROR_NOT_DOS_DISK);
    // The Joliet label is applied after the walk, so it wins wherever its descriptor stands; with
    // several, the last one counts, and a blank one leaves the primary label in place.
    if (!jolietLabel.empty()) volume.label = jolietLabel;
    return volume;
}

Result<std::unique_ptr<IsoReader>> IsoReader::Open(const std::filesystem::path& image) {
    using R = Result<std::unique_ptr<IsoReader>>;
    ::archive* archive = archive_read_new();
    if (archive == nullptr) return R::Failure(ERROR_NOT_ENOUGH_MEMORY);
    // Formats have to be registered before the open. With only this one registered, an archive of
    // another kind is refused instead of being listed as a disc.
    archive_read_support_format_iso9660(archive);
    if (archive_read_open_filename(archive, image.c_str(), 65536) != ARCHIVE_OK) {
        archive_read_free(archive);
        return R::Failure(ERROR_NOT_DOS_DISK);
    }
    return std::unique_ptr<IsoReader>(new IsoReader(archive));
}

IsoReader::~IsoReader() { archive_read_free(archive_); }

WinError IsoReader::Next(IsoEntry& entry) {
    struct archive_entry* header = nullptr;
    const int status = archive_read_next_header(archive_, &header);
    if (status == ARCHIVE_EOF) return ERROR_NO_MORE_FILES;
    // libarchive's error codes are negative and sink with severity, so a mere warning passes and
    // its entry is used; only failed and fatal results stop here.
    if (status < ARCHIVE_WARN) return ERROR_SECTOR_NOT_FOUND;
    const char* utf8 = archive_entry_pathname_utf8(header);
    const char* plain = archive_entry_pathname(header);
    // The UTF-8 form is null when the name cannot be converted; the unconverted bytes then serve,
    // and an entry without either gets an empty path.
    entry.path = utf8 != nullptr ? utf8 : plain != nullptr ? plain : "";
    const auto type = archive_entry_filetype(header);
    entry.directory = type == AE_IFDIR;
    entry.regular = type == AE_IFREG;
    entry.executable = (archive_entry_perm(header) & 0111) != 0;
    entry.size = archive_entry_size_is_set(header) ? static_cast<std::uint64_t>(archive_entry_size(header)) : 0;
    entry.writeTime = archive_entry_mtime_is_set(header) ? archive_entry_mtime(header) : 0;
    const char* target = archive_entry_hardlink_utf8(header);
    if (target == nullptr) target = archive_entry_hardlink(header);
    entry.hardLinkTarget = target != nullptr ? target : "";
    // ReadData measures the data against this size, so it belongs to the entry Next returned last.
    // An entry without a size counts as 0 and cannot come out as too short.
    declaredSize_ = entry.size;
    return ERROR_SUCCESS;
}

WinError IsoReader::ReadData(const std::function<bool(const char*, std::size_t)>& sink) {
    std::uint64_t received = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        // The block belongs to libarchive and holds only until the next call on the archive, so
        // the sink has to use or copy the bytes before it returns.
        const int status = archive_read_data_block(archive_, &block, &size, &offset);
        // libarchive ends some files early without an error (large zisofs files): data
        // shorter than the directory says is as unreadable as a bad sector.
        if (status == ARCHIVE_EOF) return received < declaredSize_ ? ERROR_CRC : ERROR_SUCCESS;
        if (status < ARCHIVE_WARN) return ERROR_CRC;
        // Only bytes delivered are counted: for a declared size of 5000, two blocks of 2048 make
        // 4096, and the end of data then gives ERROR_CRC.
        received += size;
        if (size > 0 && !sink(static_cast<const char*>(block), size)) return ERROR_WRITE_FAULT;
    }
}

std::uint64_t IsoReader::BytesRead() const {
    // Filter -1 is the one nearest the file, so this counts bytes of the image itself, not of the
    // unpacked entries.
    const la_int64_t read = archive_filter_bytes(archive_, -1);
    return read > 0 ? static_cast<std::uint64_t>(read) : 0;
}

}  // namespace platform::diskimage
