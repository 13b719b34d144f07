// The per-test machine of the version tests: C:\APP exists beside the Windows directories.
#include "tests/platform/version/VersionMachine.h"

#include <fstream>

namespace platform::version::test {

namespace fs = std::filesystem;

void VersionMachine::SetUp() {
    // The base fixture comes first, because the next line already needs a host path from C().
    MachineFixture::SetUp();
    fs::create_directories(C("APP"));
}

std::string VersionMachine::VersionedImage(std::uint32_t ms, std::uint32_t ls, tools::peimage::VersionFields fields) {
    // The two arguments replace whatever file version the caller left in fields, which is a copy.
    fields.fileVersionMS = ms;
    fields.fileVersionLS = ls;
    const auto bytes =
        tools::peimage::BuildPe(tools::peimage::BuildVersionResource(fields, VersionLayout::Wide32), false).bytes;
    return std::string(bytes.begin(), bytes.end());
}

void VersionMachine::WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> VersionMachine::TemporaryNames(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Eleven characters are VER, four more and .TMP, so VER0001.TMP counts and VER1.TMP does
        // not. Case matters, and the names come in no particular order.
        if (name.size() == 11 && name.starts_with("VER") && name.ends_with(".TMP")) names.push_back(name);
    }
    return names;
}

}  // namespace platform::version::test
