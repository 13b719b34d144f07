// libFuzzer target: the reader of Wine's registry files on arbitrary text. What it reads
// must write out as text that reads back to the same keys and values and writes the same.
#include "platform/registry/WineRegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace platform::registry;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameKeys(const WineRegistryFile& a, const WineRegistryFile& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        const WineKey& x = a.keys[i];
        const WineKey& y = b.keys[i];
        if (x.path != y.path || x.values != y.values || x.keyClass != y.keyClass || x.link != y.link ||
            x.time != y.time || x.modified != y.modified)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WineRegistryFile file;
    try {
        file = ParseWineRegistry(text);
    } catch (const WineRegistryError& error) {
        Check(error.Line() >= 1);
        return 0;
    }
    // Option lines and the header are kept as written, and may hold what a second reading
    // takes differently; the keys and values are what must survive.
    file.otherOptions.clear();
    file.relativeTo.clear();
    file.arch = "win64";
    for (WineKey& key : file.keys) key.otherOptions.clear();
    const std::string written = WriteWineRegistry(file);
    const WineRegistryFile again = ParseWineRegistry(written);
    Check(SameKeys(file, again));
    Check(WriteWineRegistry(again) == written);
    return 0;
}
