// libFuzzer target: the archive reader on arbitrary archives. The first byte chooses
// the cluster size, and later bytes which members are read, and in what portions.
#include "install/bunch/BunchRec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace install::bunch;

// Aborting makes libFuzzer stop and keep the input that broke the rule.
void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetLzwMessageHandler(nullptr);
    if (size < 2) return 0;
    // Besides usual powers of two the list holds 0 and 3000; OpenBunch must return a reader for
    // these as well.
    static const int clusters[] = {512, 1024, 4096, 8192, 32768, 65536, 0, 3000};
    const int cluster = clusters[data[0] & 7];
    const std::uint8_t choices = data[1];
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    auto r = OpenBunch(std::make_unique<MemoryArchiveFile>(bytes), cluster);
    Check(r != nullptr);
    // The upper five bits give portions from 1 to 30908 bytes (31 * 997 + 1).
    const std::size_t portion = 1 + std::size_t(choices >> 3) * 997;
    std::vector<std::uint8_t> buffer(portion);
    std::size_t index = 0;
    std::uint64_t total = 0;
    while (const char* name = NextMember(*r)) {
        Check(r->memberCurrent);
        // The name must have its terminating zero inside the array, or reading it as a string
        // would run past the end.
        Check(std::find(r->name, r->name + MaxNameLength, 0) != r->name + MaxNameLength);
        Check(name == r->name);
        // The low three bits select members by index modulo 3, and the top bit selects them all:
        // 0x05 reads members 0, 2, 3 and 5 but skips 1 and 4. Skipped members make NextMember pass
        // over unread data.
        const bool read = ((choices >> (index % 3)) & 1) != 0 || (choices & 0x80) != 0;
        const std::uint64_t dataEnd = r->memberOffset + HeaderSize + r->header.NameLength() + r->header.DataLength();
        std::uint64_t delivered = 0;
        while (read) {
            const std::size_t n = ReadMember(*r, buffer.data(), portion);
            Check(n <= portion);
            Check(r->pos <= r->valid && r->valid <= r->capacity);
            Check(r->bufferOffset % std::uint64_t(r->capacity == 61440 ? 4096 : 65536 - r->capacity) == 0);
            delivered += n;
            if (n == 0) break;
            // The decoder never reads past its member's data.
            Check(r->bufferOffset + r->pos <= dataEnd);
        }
        // Only compressed members may deliver more bytes than they occupy in the archive.
        if (!r->lzw) Check(delivered <= r->header.DataLength());
        total += delivered;
        index += 1;
    }
    // The end must have a recorded reason and be final: further calls give no member and no bytes.
    Check(r->ending != BunchEnding::None);
    Check(NextMember(*r) == nullptr);
    std::uint8_t b = 0;
    Check(ReadMember(*r, &b, 1) == 0);
    CloseBunch(std::move(r));
    return 0;
}
