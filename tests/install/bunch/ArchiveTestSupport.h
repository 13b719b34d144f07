// Helpers of the bunch archive tests: archives built in memory and read back whole.
#pragma once

#include "install/bunch/BunchRec.h"
#include "install/bunch/BunchWriter.h"
#include "install/bunch/LzwEncoder.h"

#include "LzwTestSupport.h"

#include <string>
#include <vector>

namespace install::bunch::test {

// One member as raw bytes, for archives that the writer would not make.
inline Bytes RawMember(const std::string& name, const Bytes& data, StorageMethod method, std::uint32_t unpackedSize,
                       std::uint16_t date = 0x5A21, std::uint16_t time = 0x6000) {
    // The length of the name counts its zero byte. The packed size is that of data, while
    // unpackedSize is taken as given, so a test can make the two disagree.
    const MemberHeader h =
        MemberHeader::Make(method, name.size() + 1, unpackedSize, std::uint32_t(data.size()), date, time);
    // The zero fill supplies the byte that ends the name; nothing is copied there. With the name
    // "a.txt" the data begin at HeaderSize + 6.
    Bytes out(HeaderSize + name.size() + 1 + data.size(), 0);
    std::copy(h.bytes.begin(), h.bytes.end(), out.begin());
    std::copy(name.begin(), name.end(), out.begin() + HeaderSize);
    std::copy(data.begin(), data.end(), out.begin() + std::ptrdiff_t(HeaderSize + name.size() + 1));
    return out;
}

inline Bytes StoredMember(const std::string& name, const Bytes& data) {
    return RawMember(name, data, StorageMethod::Stored, std::uint32_t(data.size()));
}

inline Bytes LzwMember(const std::string& name, const Bytes& data) {
    // The packed size comes from the encoded bytes, the unpacked size from the original data.
    return RawMember(name, LzwEncode(data), StorageMethod::Lzw, std::uint32_t(data.size()));
}

// An archive is just its members one after the other, so joined members make a whole archive.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Opens bytes in memory; the MemoryArchiveFile stays reachable through `file`.
inline std::unique_ptr<BunchRec> OpenMemory(Bytes bytes, int clusterSize = 4096, MemoryArchiveFile** file = nullptr) {
    auto f = std::make_unique<MemoryArchiveFile>(std::move(bytes));
    // The pointer must be taken before the move, which leaves f empty.
    if (file != nullptr) *file = f.get();
    return OpenBunch(std::move(f), clusterSize);
}

struct ReadBack {
    std::string name;
    Bytes data;
    MemberHeader header;
    LzwEnding ending = LzwEnding::None;
};

// A small portion makes the members arrive in many pieces; the data put together must be the same
// for every size.
inline std::vector<ReadBack> ReadAll(BunchRec& r, std::size_t portion = 16384) {
    std::vector<ReadBack> members;
    Bytes buffer(portion);
    while (const char* name = NextMember(r)) {
        ReadBack m;
        m.name = name;
        // Copied for each member, since r holds only the header of the current one.
        m.header = r.header;
        for (;;) {
            const std::size_t n = ReadMember(r, buffer.data(), portion);
            // Zero marks the end of the member, so an empty member is kept with empty data.
            if (n == 0) break;
            m.data.insert(m.data.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
        }
        // Read only after the member is used up, when its ending is known. Without a decoder in
        // r.lzw the value stays None.
        if (r.lzw) m.ending = r.lzw->ending;
        members.push_back(std::move(m));
    }
    return members;
}

}  // namespace install::bunch::test
