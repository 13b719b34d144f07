// The path ellipsis, measured in characters: the beginning and the last component stay.
#include "platform/gui/PathEllipsis.h"

#include <gtest/gtest.h>

namespace platform::gui::test {
namespace {

struct EllipsisRow {
    const char* text;
    // In the unit of the measuring function passed to PathEllipsis, here characters.
    int width;
    const char* shown;
};

TEST(PathEllipsis, KeepsTheBeginningAndTheLastComponent) {
    // The full path has 31 characters, so it fits in 32. At 20, ten leading characters, the dots
    // and "\Client" fill the width exactly. "...\Client" needs 10 and is still returned whole for
    // 4. Text without a backslash is cut at its end.
    const EllipsisRow rows[] = {
        {"C:\\MORVANE", 20, "C:\\MORVANE"},
        {"C:\\Program Files\\Morvane\\Client", 32, "C:\\Program Files\\Morvane\\Client"},
        {"C:\\Program Files\\Morvane\\Client", 20, "C:\\Program...\\Client"},
        {"C:\\Program Files\\Morvane\\Client", 10, "...\\Client"},
        {"C:\\Program Files\\Morvane\\Client", 4, "...\\Client"},
        {"NoBackslashAtAll", 10, "NoBacks..."},
    };
    const auto characters = [](const std::string& text) { return static_cast<int>(text.size()); };
    for (const EllipsisRow& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.width));
        EXPECT_EQ(PathEllipsis(row.text, row.width, characters), row.shown);
    }
}

}  // namespace
}  // namespace platform::gui::test
