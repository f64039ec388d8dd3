/*
 * Checks how text becomes the pairing margin, a signed 32-bit number. The two table tests call
 * parse_pair_margin directly, one with values it accepts and one with values it refuses, and look
 * at the return value, the margin and the error text. The last test parses the environment
 * variable again, compares that with the results kept since load, then changes the variable to
 * show that they stay put.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "cue_align.h"
#include "margin.h"

namespace {

struct ParseCase {
    const char* value;
    int32_t margin;
};

TEST(ParsePairMargin, ReadsLikeStoi) {
    // Leading white space and trailing text are skipped, so "0x10" stops at the x and gives 0. The
    // lowest value is written as a subtraction because 2147483648 does not fit an int literal.
    const ParseCase cases[] = {
        {"1000", 1000},
        {"250ms", 250},
        {"  42", 42},
        {"\t\n 12", 12},
        {"+7", 7},
        {"-5", -5},
        {"0", 0},
        {"0x10", 0},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.value);
        // No case expects 1, so a parse that succeeds without storing a margin is caught.
        int32_t margin = 1;
        std::string error;
        EXPECT_TRUE(parse_pair_margin(c.value, margin, error));
        EXPECT_EQ(margin, c.margin);
        EXPECT_EQ(error, "");
    }
}

struct FailureCase {
    const char* value;
    // The value as the message shows it: line feeds and non-ASCII bytes become \x and two hex
    // digits, and a quote gets a backslash.
    const char* quoted;
};

TEST(ParsePairMargin, RefusesUnusableValuesWithOneLineMessage) {
    const FailureCase cases[] = {
        {"", "''"},
        {"abc", "'abc'"},
        {"   ", "'   '"},
        {"-", "'-'"},
        {"+-5", "'+-5'"},
        {"2147483648", "'2147483648'"},
        {"-2147483649", "'-2147483649'"},
        {"99999999999", "'99999999999'"},
        {"99999999999999999999999", "'99999999999999999999999'"},
        {"x\n1", "'x\\x0a1'"},
        {"it's", "'it\\'s'"},
        {"\xc3\xa9", "'\\xc3\\xa9'"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A refused value must leave the caller's margin as it was.
        int32_t margin = 77;
        std::string error;
        EXPECT_FALSE(parse_pair_margin(c.value, margin, error));
        EXPECT_EQ(margin, 77);
        EXPECT_EQ(error, std::string("PAIR_MARGIN must be a decimal integer in the 32-bit range, got ") + c.quoted);
    }
}

// Also run with PAIR_MARGIN set to usable and unusable values: loading must
// not fail, and the outcome must be the one read at load.
TEST(MarginAtLoad, IsReadFromEnvironmentOnce) {
    const char* value = std::getenv("PAIR_MARGIN");
    // Stands both when the variable is unset and when the parse refuses it.
    int32_t expected = 1000;
    std::string expected_error;
    if (value != nullptr) {
        parse_pair_margin(value, expected, expected_error);
    }
    EXPECT_EQ(margin_error(), expected_error);
    if (expected_error.empty()) {
        EXPECT_EQ(pair_margin(), expected);
        EXPECT_EQ(MARGIN, expected);
    }

    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = value != nullptr ? value : "";
    setenv("PAIR_MARGIN", "5", 1);
    EXPECT_EQ(pair_margin(), expected);
    EXPECT_EQ(margin_error(), expected_error);
    if (value != nullptr) {
        setenv("PAIR_MARGIN", saved.c_str(), 1);
    } else {
        unsetenv("PAIR_MARGIN");
    }
}

}  // namespace
