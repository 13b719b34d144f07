/*
 * Checks how a message box style turns into an ordered list of button ids and a default id. A
 * single table drives the test: each row's style goes through ButtonsOfStyle, and the count, ids
 * and default that come back are compared with the row. Rows that add an icon flag show that those
 * bits leave the buttons alone.
 */
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::gui {
namespace {

struct ButtonsCase {
    std::uint32_t style;
    std::vector<int> ids;
    // Must be one of ids: MB_YESNO | MB_DEFBUTTON2 picks ids[1], which is IDNO.
    int defaultId;
};

TEST(ButtonsOfStyleTest, Table) {
    const ButtonsCase cases[] = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK},  // beyond the count: the first button
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, {IDOK, IDCANCEL}, IDOK},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNOCANCEL | 0x300, {IDYES, IDNO, IDCANCEL}, IDYES},  // MB_DEFBUTTON4
        {MB_YESNO, {IDYES, IDNO}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_ICONHAND, {IDRETRY, IDCANCEL}, IDCANCEL},
        {MB_ICONEXCLAMATION, {IDOK}, IDOK},
    };
    for (const ButtonsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        const MessageBoxButtons buttons = ButtonsOfStyle(c.style);
        // A wrong count ends the test here, because the next line reads that many entries from
        // buttons.ids.
        ASSERT_EQ(buttons.count, static_cast<int>(c.ids.size()));
        EXPECT_EQ(std::vector<int>(buttons.ids, buttons.ids + buttons.count), c.ids);
        EXPECT_EQ(buttons.defaultId, c.defaultId);
    }
}

}  // namespace
}  // namespace platform::gui
