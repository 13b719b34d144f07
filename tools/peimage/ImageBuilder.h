// Small executable images built in memory, for the tests and the demo's media: a VS_VERSIONINFO
// tree in either layout, and PE32, PE32+ and NE files that carry it as their version resource.
#pragma once

#include "platform/version/VersionBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::peimage {

struct VersionFields {
    std::uint32_t fileVersionMS = 0x00010000;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0x00010000;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileType = 2;  // VFT_DLL
    std::uint32_t fileSubtype = 0;
    bool translation = true;
    std::uint16_t language = 0x0409;
    std::uint16_t codePage = 1252;
};

// The resource bytes: the root with its fixed file information, a StringFileInfo table
// before the VarFileInfo (so that readers must walk past it), and the translation last.
std::vector<std::uint8_t> BuildVersionResource(const VersionFields& fields, platform::version::VersionLayout layout);

// A built image and the file offsets of its parts, for tests that damage one of them.
struct Image {
    std::vector<std::uint8_t> bytes;
    std::size_t newHeader = 0;  // e_lfanew: the PE signature or the NE header
    // PE only.
    std::size_t optionalHeader = 0;
    std::size_t rvaCountField = 0;          // NumberOfRvaAndSizes
    std::size_t resourceDataDirectory = 0;  // RVA and size of the resource directory
    std::size_t resourceSection = 0;        // the .rsrc section header
    std::size_t resourceStart = 0;          // the root resource directory in the file
    std::size_t versionTypeEntry = 0;       // the RT_VERSION entry of the root directory
    std::size_t nameDirectory = 0;
    std::size_t languageDirectory = 0;
    std::size_t dataEntry = 0;
    // NE only.
    std::size_t resourceTable = 0;
    std::size_t versionNameInfo = 0;  // the NAMEINFO of the version resource
    // Both: where the VS_VERSIONINFO lies and ends; every byte before the end is needed.
    std::size_t versionData = 0;
    std::size_t versionEnd = 0;

    // Offsets inside the resource directory, as its entries hold them.
    std::uint32_t ResourceOffset(std::size_t fileOffset) const {
        return static_cast<std::uint32_t>(fileOffset - resourceStart);
    }
};

Image BuildPe(const std::vector<std::uint8_t>& versionResource, bool pe32Plus);
// A PE32 console program for the i386 that writes output to its standard output and exits
// with 0 (through KERNEL32's GetStdHandle, WriteFile and ExitProcess), with the version
// resource of BuildPe.
Image BuildConsoleProgram(const std::vector<std::uint8_t>& versionResource, std::string_view output);
Image BuildNe(const std::vector<std::uint8_t>& versionResource);

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

}  // namespace tools::peimage
