// What VerInstallFileA compares of a file's version resource: the fixed file information
// and the first translation.
#pragma once

#include <cstdint>

namespace platform::version {

struct FileVersionInfo {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    // VarFileInfo\Translation: the first language and code page, when the resource has one.
    bool hasTranslation = false;
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;

    // The file version as one number, high part first, so that versions order as numbers.
    std::uint64_t FileVersion() const { return (static_cast<std::uint64_t>(fileVersionMS) << 32) | fileVersionLS; }

    friend bool operator==(const FileVersionInfo&, const FileVersionInfo&) = default;
};

}  // namespace platform::version
