/*
 * Reads link files in two ways: numbers taken directly from the bytes, and the output of the
 * lnkinfo command parsed into a map of names and values.
 */
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace platform::shell::test {

// Goes from the last byte to the first, so 78 56 34 12 gives 0x12345678. The cast to unsigned char
// keeps a byte such as 0x80 from being sign-extended over the higher ones. Bytes beyond the end
// make at() throw.
std::uint32_t Read32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(i)));
    return value;
}

std::uint16_t Read16(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                                      static_cast<unsigned char>(bytes.at(offset + 1)) << 8);
}

std::uint32_t ShowCommandOf(const std::string& linkBytes) { return Read32(linkBytes, 60); }

std::uint32_t LinkFlagsOf(const std::string& linkBytes) { return Read32(linkBytes, 20); }

std::map<std::string, std::string> LnkInfo(const std::filesystem::path& link) {
    // The path is the test's own temporary file, free of quotes.
    const std::string command = "lnkinfo '" + link.string() + "' 2>&1";
    // The pointer closes the pipe if reading throws; otherwise release() below hands it over, so
    // it is closed just once and its exit status is kept.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
    // A pipe that could not be opened counts as -1 and fails the check below.
    const int status = pipe ? ::pclose(pipe.release()) : -1;
    EXPECT_EQ(status, 0) << "lnkinfo (Debian package liblnk-utils, installed by scripts/install-deps.sh) "
                            "failed or is missing:\n"
                         << output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // The first ": " separates name and value, so later colons stay in the value: "\tName\t\t:
        // a: b" gives "Name" and "a: b". Lines without a leading tab, such as headings, are
        // skipped.
        const std::size_t colon = line.find(": ");
        if (line.empty() || line[0] != '\t' || colon == std::string::npos) continue;
        std::string name = line.substr(1, colon - 1);
        // Cuts the padding between the name and the colon.
        name.erase(name.find_last_not_of(" \t") + 1);
        // A name that occurs twice keeps its last value.
        fields[name] = line.substr(colon + 2);
    }
    return fields;
}

}  // namespace platform::shell::test
