/*
 * Checks that run_with_large_stack finishes deep recursion before it returns and hands an
 * exception from the work back to its caller.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "matching/std_regex/large_stack.h"

namespace {

// Recursion deep enough to overflow a default 8 MiB stack.
int deep_sum(int depth) {
    volatile char frame[512] = {};
    // Reading the volatile frame after the call keeps every level's 512 bytes in use, about 51 MB
    // at depth 100000. Each level adds 1, so the sum equals the depth.
    return depth == 0 ? frame[0] : deep_sum(depth - 1) + frame[depth % 512] + 1;
}

TEST(LargeStack, RunsWorkThatNeedsMoreThanADefaultStack) {
    int result = 0;
    run_with_large_stack([&] { result = deep_sum(100000); });
    EXPECT_EQ(result, 100000);
}

TEST(LargeStack, RethrowsTheWorksExceptionInTheCaller) {
    try {
        run_with_large_stack([] { throw std::invalid_argument("from the helper thread"); });
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "from the helper thread");
    }
}

}  // namespace
