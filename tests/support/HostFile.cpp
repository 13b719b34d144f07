/*
 * Moves whole files between the host's disk and strings, in binary mode so that line ends survive;
 * a failed read gives an empty string, a failed write an exception.
 */
#include "tests/support/HostFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open is caught here too, since the insertion leaves the stream in its failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace test_support
