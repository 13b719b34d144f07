// Runs a check in a child process that confines itself, so the test process stays free; the
// child's findings come back as text.
#pragma once

#include <functional>
#include <string>

namespace confine_test {

// Whether the kernel offers Landlock; tests that need it skip with one line where not.
bool LandlockOffered();

// Runs `body` in a forked child; what it returns (the empty string for success) is returned
// here, or a line saying how the child ended otherwise.
std::string InChild(const std::function<std::string()>& body);

// Appends "what: errno text" to `report` unless `ok`.
void Expect(std::string& report, bool ok, const std::string& what);

}  // namespace confine_test
