// The bunch archive reader.
#include "install/bunch/BunchRec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace install::bunch {

namespace {

bool IsUsableClusterSize(int clusterSize) {
    return clusterSize > 0 && clusterSize < 65536 && (clusterSize & (clusterSize - 1)) == 0;
}

// Fills the buffer from the file's current position, which is always
// bufferOffset + valid of the previous fill.
void Fill(BunchRec& r) {
    auto got = r.file->Read(r.buffer.get(), r.capacity);
    r.pos = 0;
    if (!got) {
        r.valid = 0;
        r.readError = got.Error();
        if (r.onReadError) r.onReadError(got.Error());
        return;
    }
    r.valid = std::min(*got, r.capacity);
}

}  // namespace

BunchRec::~BunchRec() = default;

const char* BunchEndingText(BunchEnding ending) {
    switch (ending) {
    case BunchEnding::None: return "not at the end";
    case BunchEnding::EndOfArchive: return "end of archive";
    case BunchEnding::TruncatedHeader: return "the archive ends inside a member header";
    case BunchEnding::TruncatedData: return "the archive ends inside a member's data";
    case BunchEnding::BadMagic: return "a member header without the \"bch\" mark";
    case BunchEnding::BadVersion: return "a member header of another format version";
    case BunchEnding::BadMethod: return "a member header with an unknown storage method";
    case BunchEnding::BadNameLength: return "a member header with a bad name length";
    case BunchEnding::UnterminatedName: return "a member name without its terminating zero";
    case BunchEnding::NoMemory: return "no memory for the decoder";
    case BunchEnding::ReadError: return "the archive cannot be read";
    }
    return "unknown";
}

std::unique_ptr<BunchRec> OpenBunch(std::unique_ptr<ArchiveFile> file, int clusterSize) {
    if (!file) return nullptr;
    auto size = file->Size();
    if (!size) return nullptr;
    // The first fill reads at the file's current position, which must be the start.
    if (!file->Seek(0, SeekOrigin::Begin)) return nullptr;
    std::unique_ptr<BunchRec> r(new (std::nothrow) BunchRec);
    if (!r) return nullptr;
    // This system's rule: a cluster size of 65536 or more (which leaves no room for
    // the buffer), one that cannot align it, or a buffer that cannot be had, falls
    // back to 4096-byte clusters.
    if (!IsUsableClusterSize(clusterSize)) clusterSize = DefaultClusterSize;
    for (;;) {
        r->alignMask = ~std::uint32_t(clusterSize - 1);
        r->capacity = r->alignMask & 0xFFFF;
        r->buffer.reset(new (std::nothrow) std::uint8_t[r->capacity]);
        if (r->buffer) break;
        if (clusterSize == DefaultClusterSize) return nullptr;
        clusterSize = DefaultClusterSize;
    }
    r->file = std::move(file);
    r->archiveSize = *size;
    return r;
}

void CloseBunch(std::unique_ptr<BunchRec> record) { record.reset(); }

std::int64_t BunchSeek(BunchRec& r, std::int64_t offset, int origin) {
    std::int64_t base = 0;
    if (origin == 1)
        base = std::int64_t(BunchPosition(r));
    else if (origin == 2)
        base = std::int64_t(r.archiveSize);
    const std::int64_t signedTarget = base + offset;
    if (signedTarget < 0) return -1;
    const auto target = std::uint64_t(signedTarget);
    // Only the bytes that were read count as inside the buffer: a target past the valid
    // bytes but inside the capacity would otherwise leave pos beyond them.
    if (target >= r.bufferOffset && target - r.bufferOffset <= r.valid && target - r.bufferOffset < r.capacity) {
        r.pos = std::size_t(target - r.bufferOffset);
        return signedTarget;
    }
    r.bufferOffset = target & ~std::uint64_t(~r.alignMask);
    auto moved = r.file->Seek(std::int64_t(r.bufferOffset), SeekOrigin::Begin);
    if (moved) {
        Fill(r);
    } else {
        r.valid = 0;
        r.readError = moved.Error();
        if (r.onReadError) r.onReadError(moved.Error());
    }
    r.pos = std::size_t(target - r.bufferOffset);
    return signedTarget;
}

std::size_t BunchRead(BunchRec& r, void* destination, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t total = 0;
    while (n > 0) {
        if (r.pos >= r.valid) {
            // A fill that came short reached the end of the file (the file reads fewer
            // bytes only there), and a seek beyond the end leaves pos past the valid
            // bytes: nothing more to read, and the buffer stays cluster-aligned.
            if (r.pos > r.valid || (r.valid != 0 && r.valid < r.capacity)) return total;
            r.bufferOffset += r.valid;
            Fill(r);
            if (r.valid == 0) return total;
        }
        const std::size_t c = std::min(n, r.valid - r.pos);
        std::memcpy(out, r.buffer.get() + r.pos, c);
        r.pos += c;
        out += c;
        total += c;
        n -= c;
    }
    return total;
}

std::size_t MemberInput(void* buffer, std::size_t size, std::size_t count, void* record) {
    auto& r = *static_cast<BunchRec*>(record);
    if (size == 0) return 0;
    const std::size_t n = std::min<std::uint64_t>(std::uint64_t(size) * count, r.remaining);
    r.remaining -= std::uint32_t(n);
    if (n == 0) return 0;
    // The bytes actually delivered, not the bytes asked for, are what the decoder may use.
    return BunchRead(r, buffer, n) / size;
}

const char* NextMember(BunchRec& r) {
    if (r.ending != BunchEnding::None) return nullptr;
    if (r.memberCurrent) {
        if (r.remaining != 0) BunchSeek(r, r.remaining, 1);
        // The stream is kept for the next member instead of closed: allocating its tables
        // per member made walking thousands of members slow.
        if (r.lzw) r.spareLzw = std::move(r.lzw);
        r.memberCurrent = false;
        const std::uint64_t memberEnd = r.memberOffset + HeaderSize + r.header.NameLength() + r.header.DataLength();
        if (memberEnd > r.archiveSize) {
            r.ending = BunchEnding::TruncatedData;
            return nullptr;
        }
    }
    auto end = [&r](BunchEnding ending) -> const char* {
        r.ending = r.readError != 0 ? BunchEnding::ReadError : ending;
        return nullptr;
    };

    r.memberOffset = BunchPosition(r);
    const std::size_t got = BunchRead(r, r.header.bytes.data(), HeaderSize);
    if (got == 0) return end(BunchEnding::EndOfArchive);
    if (got < HeaderSize) return end(BunchEnding::TruncatedHeader);
    // The header is checked before the name is read, so that a name length above 128
    // never reaches the name area and the first fault found is the one reported.
    if (!r.header.HasMagic()) return end(BunchEnding::BadMagic);
    if (r.header.Version() != FormatVersion) return end(BunchEnding::BadVersion);
    // This system's rules: a storage method other than 0 and 1, a name length above
    // 128, and a name without a zero byte within its length make a damaged header.
    if (r.header.Method() > 1) return end(BunchEnding::BadMethod);
    const std::size_t nameLength = r.header.NameLength();
    if (nameLength == 0 || nameLength > MaxNameLength) return end(BunchEnding::BadNameLength);
    std::memset(r.name, 0, sizeof r.name);
    if (BunchRead(r, r.name, nameLength) < nameLength) return end(BunchEnding::TruncatedHeader);
    if (std::memchr(r.name, 0, nameLength) == nullptr) return end(BunchEnding::UnterminatedName);

    r.remaining = r.header.DataLength();
    if (r.header.Method() == std::uint8_t(StorageMethod::Lzw)) {
        if (r.spareLzw && lzwRestart(*r.spareLzw, &r, MemberInput))
            r.lzw = std::move(r.spareLzw);
        else
            r.lzw = lzwOpen(&r, MemberInput);
        if (!r.lzw) return end(BunchEnding::NoMemory);
    }
    r.memberCurrent = true;
    return r.name;
}

std::size_t ReadMember(BunchRec& r, void* destination, std::size_t n) {
    if (!r.memberCurrent) return 0;
    if (!r.lzw) {
        const std::size_t c = std::min<std::uint64_t>(r.remaining, n);
        r.remaining -= std::uint32_t(c);
        return BunchRead(r, destination, c);
    }
    return lzwRead(*r.lzw, destination, n);
}

}  // namespace install::bunch
