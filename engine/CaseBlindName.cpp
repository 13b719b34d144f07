#include "engine/CaseBlindName.h"

#include "platform/kernel/CharCase.h"

#include <array>
#include <functional>
#include <string>

namespace engine {

namespace {

namespace kernel = platform::kernel;

// CharUpper byte by byte: code page 1252 maps every byte to one byte (CharLower gives the
// same classes of equal bytes).
// Made on first use, not at start-up, so that a lookup from another file's start-up
// code finds it ready.
const std::array<char, 256>& UpperCase() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> upper{};
        for (int c = 0; c < 256; ++c) upper[std::size_t(c)] = kernel::CharUpper(std::string(1, char(c)))[0];
        return upper;
    }();
    return table;
}

char Fold(const std::array<char, 256>& upper, char c) { return upper[static_cast<unsigned char>(c)]; }

}  // namespace

std::size_t CaseBlindHash::operator()(std::string_view name) const {
    char buffer[64];
    if (name.size() > sizeof buffer) return std::hash<std::string>()(kernel::CharUpper(name));
    const std::array<char, 256>& upper = UpperCase();
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = Fold(upper, name[i]);
    return std::hash<std::string_view>()(std::string_view(buffer, name.size()));
}

bool CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    const std::array<char, 256>& upper = UpperCase();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(upper, a[i]) != Fold(upper, b[i])) return false;
    }
    return true;
}

}  // namespace engine
