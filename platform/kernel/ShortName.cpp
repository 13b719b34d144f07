// Generation of 8.3 names as the Windows 95 file system did it.
#include "platform/kernel/ShortName.h"

#include "platform/kernel/PathResolution.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <utility>

namespace platform::kernel {

namespace {

bool IsShortNameCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    // The test needs the unsigned value: where char is signed, bytes above 127 would be negative
    // and fail it.
    if (u >= 128) return true;
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9')) return true;
    return std::string_view("$%'-_@~`!(){}^#&").find(c) != std::string_view::npos;
}

// The characters a long name keeps in its short form: blanks and dots go, other
// characters that FAT refuses become "_", letters are upper-cased.
std::string ShortBasis(std::string_view text) {
    std::string basis;
    for (char c : text) {
        // Dropped characters leave no gap: "my file+1" becomes "MYFILE_1".
        if (c == ' ' || c == '.') continue;
        basis += IsShortNameCharacter(c) ? ToUpperAscii(c) : '_';
    }
    return basis;
}

}  // namespace

bool IsValidShortName(std::string_view name) {
    // Both would fail the checks below, since their part before the first dot is empty.
    if (name == "." || name == "..") return true;
    // The split is at the first dot, so a second one lands in the extension and is refused there
    // as a character: "A.B.C" is not valid.
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string_view::npos && extension.empty()) return false;
    return std::all_of(base.begin(), base.end(), IsShortNameCharacter) &&
           std::all_of(extension.begin(), extension.end(), IsShortNameCharacter);
}

std::vector<std::string> GenerateShortNames(const std::vector<std::string>& names) {
    std::vector<std::string> result(names.size());
    // Indices are sorted instead of names, so numbers follow listing order while each result lands
    // at its name's own position.
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return NameLess(names[a], names[b]); });

    // Existing short names are entered before the first number is given out, upper-cased like the
    // generated ones, so letter case cannot hide a collision.
    std::set<std::string> taken;
    for (const std::string& name : names) {
        if (IsValidShortName(name)) taken.insert(ToUpperAscii(name));
    }

    std::map<std::pair<std::string, std::string>, int> counters;
    for (std::size_t index : order) {
        const std::string& name = names[index];
        if (IsValidShortName(name)) continue;
        std::string_view text(name);
        // Leading dots do not start an extension: ".profile" becomes "PROFIL~1". For a name of
        // dots alone the search gives npos, and min limits the removal to the whole text.
        text.remove_prefix(std::min(text.find_first_not_of('.'), text.size()));
        std::size_t dot = text.rfind('.');
        std::string base = ShortBasis(text.substr(0, dot));
        std::string extension = dot == std::string_view::npos ? std::string() : ShortBasis(text.substr(dot + 1));
        if (base.empty()) base = "_";
        if (base.size() > 6) base.resize(6);
        if (extension.size() > 3) extension.resize(3);

        // The key is formed after the cuts, so "Program Files" and "Program Data" share a counter
        // and get PROGRA~1 and PROGRA~2 if these are free.
        int& counter = counters[{base, extension}];
        std::string candidate;
        do {
            ++counter;
            std::string number = "~" + std::to_string(counter);
            // The base gives way to longer numbers to keep eight characters: PROGRA with 10
            // becomes "PROGR~10".
            candidate = base.substr(0, std::min(base.size(), 8 - number.size())) + number;
            if (!extension.empty()) candidate += "." + extension;
        } while (taken.count(candidate) != 0);
        // Generated names must be recorded too, because different bases can meet once shortened:
        // PROGR and PROGRA both give "PROGR~10".
        taken.insert(candidate);
        result[index] = candidate;
    }
    return result;
}

}  // namespace platform::kernel
