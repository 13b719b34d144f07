// The kernel tests' fresh machine, with file times, the Debian tools of SZDD files, and SZDD files to expand.
#pragma once

#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::lz::test {

class LzMachine : public kernel::test::MachineFixture {
protected:
    static void SetModified(const std::filesystem::path& path, std::time_t seconds);
    static std::time_t Modified(const std::filesystem::path& path);

    // Whether a program (Debian's mscompress, msexpand) is on PATH.
    static bool HaveProgram(const std::string& name);
    static bool HaveMscompress() { return HaveProgram("mscompress"); }
    // Runs mscompress on a host file (which it leaves) and returns the SZDD file it wrote
    // beside it (the name with "_" appended).
    static std::filesystem::path Mscompress(const std::filesystem::path& file);
    // What msexpand makes of an SZDD file (from standard input to standard output).
    std::string Msexpand(const std::filesystem::path& file) const;

    // SZDD files made by hand: the 14-byte header, then the data as literals only
    // (a flag byte 0xFF before every 8 bytes).
    static std::string SzddHeader(std::uint32_t length, char algorithm = 'A');
    static std::string LiteralSzdd(const std::string& data);

    // A source whose copy takes seconds: head, then zeros up to size in a sparse tail, whose
    // holes read at once but are written out as data.
    static void WriteLongFile(const std::filesystem::path& path, const std::string& head, std::uint64_t size);

    // Deterministic contents: random bytes, and a repetitive text.
    static std::string RandomBytes(std::size_t size, std::uint32_t seed);
    static std::string RepetitiveText(std::size_t size);
};

}  // namespace platform::lz::test
