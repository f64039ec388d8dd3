#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "matching/large_stack.h"

namespace {

// Recursion deep enough to overflow a default 8 MiB stack.
int deepSum(int depth) {
    volatile char frame[512] = {};
    return depth == 0 ? frame[0] : deepSum(depth - 1) + frame[depth % 512] + 1;
}

TEST(LargeStack, RunsWorkThatNeedsMoreThanADefaultStack) {
    int result = 0;
    runWithLargeStack([&] { result = deepSum(100000); });
    EXPECT_EQ(result, 100000);
}

TEST(LargeStack, RethrowsTheWorksExceptionInTheCaller) {
    try {
        runWithLargeStack([] { throw std::invalid_argument("from the helper thread"); });
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "from the helper thread");
    }
}

}  // namespace
