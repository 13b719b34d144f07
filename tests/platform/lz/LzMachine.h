// A fresh machine in a temporary directory for each test, host file helpers, and SZDD files to expand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::lz::test {

class LzMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Host paths below drive C: and below the directory mounted as D:.
    std::filesystem::path C(const std::string& relative = "") const;
    std::filesystem::path D(const std::string& relative = "") const;

    static void WriteHostFile(const std::filesystem::path& path, const std::string& content);
    static std::string ReadHostFile(const std::filesystem::path& path);
    static void MakeReadOnly(const std::filesystem::path& path);
    static void SetModified(const std::filesystem::path& path, std::time_t seconds);
    static std::time_t Modified(const std::filesystem::path& path);
    // The names in a host directory that begin with a dot: temporary files left over.
    static std::vector<std::string> HiddenNames(const std::filesystem::path& directory);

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

    // Deterministic contents: random bytes, and a repetitive text.
    static std::string RandomBytes(std::size_t size, std::uint32_t seed);
    static std::string RepetitiveText(std::size_t size);

    std::filesystem::path temporary_;
};

}  // namespace platform::lz::test
