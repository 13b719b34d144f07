// The slices of a plain copy grow while the data comes at once and shrink on a slow medium.
#include "install/PlainCopy.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

using namespace std::chrono_literals;

TEST(PlainCopySlice, GrowsWhileQuickAndShrinksWhenSlow) {
    constexpr std::size_t kSmallest = PlainCopy::kSliceSize;
    constexpr std::size_t kLargest = PlainCopy::kLargestSlice;
    const struct {
        std::size_t slice;
        std::chrono::steady_clock::duration took;
        std::size_t next;
    } cases[] = {
        {kSmallest, 1ms, 2 * kSmallest},        // from memory: twice as much next time
        {kLargest, 1ms, kLargest},              // never above the largest
        {kLargest / 2, 20ms, kLargest / 2},     // neither quick nor slow: kept
        {4 * kSmallest, 200ms, 2 * kSmallest},  // a slow medium: halved
        {kSmallest, 2s, kSmallest},             // never below the smallest
    };
    for (const auto& c : cases) EXPECT_EQ(PlainCopy::NextSlice(c.slice, c.took), c.next) << c.slice;
}

}  // namespace
}  // namespace install::test
