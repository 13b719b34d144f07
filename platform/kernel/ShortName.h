// 8.3 names: which names are valid ones, and the short names the system generates for the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

// One to eight characters, optionally a dot and one to three characters, of the
// characters FAT allows in short names (letters of either case, digits, $%'-_@~`!(){}^#&
// and characters above 127). "." and ".." count as valid.
bool IsValidShortName(std::string_view name);

// The short names of the entries of one directory, in the order of names: the empty
// string for a name that is a valid 8.3 name, otherwise the generated form: the first
// six valid characters of the name upper-cased, "~" and a number counting the names
// with the same basis in listing order (NameLess), a dot and up to three characters of
// the extension. Numbers that would give the name of an existing entry are skipped.
std::vector<std::string> GenerateShortNames(const std::vector<std::string>& names);

}  // namespace platform::kernel
