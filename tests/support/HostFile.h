// Host files read and written whole, byte for byte, by the tests.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);
// Replaces the file with the content, making its directories; throws when it cannot be written.
void WriteHostFile(const std::filesystem::path& path, const std::string& content);

}  // namespace test_support
