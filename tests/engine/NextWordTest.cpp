/*
 * Checks that NextWord cuts words off the front of the caller's string, dropping leading blanks
 * and separators and the separator behind the word.
 */
#include "engine/NextWord.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(NextWordTest, SplitsWordsOffTheFront) {
    std::string text = " ,C:\\MVX, D:\\X;rest";
    EXPECT_EQ(NextWord(text, ",;"), "C:\\MVX");
    EXPECT_EQ(text, "D:\\X;rest");
    EXPECT_EQ(NextWord(text, ",;"), "D:\\X");
    EXPECT_EQ(NextWord(text, ",;"), "rest");
    EXPECT_EQ(text, "");
    EXPECT_EQ(NextWord(text, ",;"), "");
}

}  // namespace
}  // namespace engine
