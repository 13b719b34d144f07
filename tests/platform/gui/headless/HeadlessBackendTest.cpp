/*
 * Checks how the headless backend deals with message boxes: it prints each one as a single line on
 * standard error and returns an answer without waiting for a user. The answer comes from an
 * installed AnswerSource, or from the default button of the style when there is none. BoxLine
 * captures the output for the tests and passes on the returned id.
 */
#include "platform/gui/headless/HeadlessBackend.h"

#include "../HeadlessFixture.h"
#include "../TestApp.h"
#include "platform/gui/Answers.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

namespace platform::gui::test {
namespace {

using HeadlessBackendTest = HeadlessTest;

std::string BoxLine(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style,
                    int* id = nullptr) {
    ::testing::internal::CaptureStderr();
    const int result = MessageBox(owner, text, caption, style);
    if (id) *id = result;
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(HeadlessBackendTest, BoxIsOneLineOnStandardError) {
    EXPECT_EQ(BoxLine(nullptr, "D:\\setup.dat(7) : Label not found: nowhere", "Fatal Error", MB_OK),
              "Fatal Error: D:\\setup.dat(7) : Label not found: nowhere\n");
    EXPECT_EQ(BoxLine(nullptr, "", "SETUP", MB_OK), "SETUP: \n");
}

TEST_F(HeadlessBackendTest, LineBreaksBecomeOneBlankEach) {
    // A "\r\n" pair counts as one break, while "\n\n" counts as two and leaves two blanks. The
    // trailing break becomes a blank before the line end.
    EXPECT_EQ(BoxLine(nullptr, "one\r\ntwo\nthree\rfour\n\nfive\r\n", "SETUP", MB_OK),
              "SETUP: one two three four  five \n");
    // The lone "\r" gives one blank and the "\r\n" after it another.
    EXPECT_EQ(OneLine("a\r\r\nb"), "a  b");
}

TEST_F(HeadlessBackendTest, BoxIsAnsweredByItsDefaultButton) {
    const std::pair<std::uint32_t, int> cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},
    };
    for (const auto& [style, expected] : cases) {
        int id = 0;
        // The captured line is dropped; capturing keeps the boxes out of the test output.
        BoxLine(nullptr, "text", "SETUP", style, &id);
        EXPECT_EQ(id, expected) << "style 0x" << std::hex << style;
    }
}

TEST_F(HeadlessBackendTest, OwnerIsDisabledWhileTheBoxIsOpen) {
    class Answers : public AnswerSource {
    public:
        explicit Answers(Window& owner) : owner_(owner) {}
        std::optional<DialogAnswer> AnswerDialog(const std::string&) override { return std::nullopt; }
        std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption,
                                            std::uint32_t style) override {
            // Read while the box is waiting for its answer, the only moment at which the owner is
            // disabled.
            ownerEnabled = owner_.IsWindowEnabled();
            asked = caption + "|" + text + "|" + std::to_string(style);
            return IDNO;
        }
        bool ownerEnabled = true;
        std::string asked;

    private:
        Window& owner_;
    };
    Log log;
    RecordingFrame owner(log);
    Answers answers(owner);
    auto backend = CreateHeadlessBackend();
    InstallBackend(backend.get());
    InstallAnswerSource(&answers);
    owner.Create();

    int id = 0;
    EXPECT_EQ(BoxLine(&owner, "Really?", "Cancel", MB_YESNO, &id), "Cancel: Really?\n");
    // The default of MB_YESNO is IDYES, so IDNO can only have come from the source.
    EXPECT_EQ(id, IDNO);
    EXPECT_EQ(answers.asked, "Cancel|Really?|4");
    EXPECT_FALSE(answers.ownerEnabled);
    EXPECT_TRUE(owner.IsWindowEnabled());

    // An owner that was disabled already stays so.
    owner.EnableWindow(false);
    BoxLine(&owner, "again", "Cancel", MB_YESNO);
    EXPECT_FALSE(owner.IsWindowEnabled());
    // The owner is declared before the local backend and so outlives it; its window has to go
    // while that backend exists. The answer source is a local too, and the fixture resets only the
    // backend, so it is removed by hand.
    owner.DestroyWindow();
    InstallAnswerSource(nullptr);
}

}  // namespace
}  // namespace platform::gui::test
