// The word-variant lookup and the dictionary dump.
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/print_map.h"
#include "cue_rewrite.h"
#include "test_support.h"

namespace {

// Checks the word lookup against one shared dictionary through a parameterized table, then against
// dictionaries without a usable category, and finally checks the exact text that the dump writes
// to std::cout. The dictionary nests category, entry name, list name and strings. A lookup passes
// a target and a list name and expects the name of the entry whose list holds that target. Each
// expected hit sits in just one entry, so the results do not depend on map order.
const OuterMap kDictionary = {
    {"honorifics",
     {{"san", {{"forms", {"-san", "san"}}, {"other", {"x"}}}},
      {"a", {{"x", {"1"}}, {"y", {"2"}}}},
      {"b", {{"x", {"3"}}}},
      {"Kun", {{"forms", {"San", ""}}}},
      {"", {{"nameless", {"found"}}}}}},
    {"titles", {{"lord", {{"forms", {"sama"}}}}}},
};

struct LookupCase {
    std::string target;
    std::string list;
    std::string expected;
};

class FindKeyTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindKeyTest, FindsEntryListingTarget) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(find_key_by_string(kDictionary, c.target, c.list), c.expected)
        << "'" << c.target << "' in '" << c.list << "'";
}

// For example, "2" in "y" gives "a", because that entry's "y" list holds "2" while its "x" list
// holds only "1".
INSTANTIATE_TEST_SUITE_P(Table, FindKeyTest,
                         ::testing::Values(LookupCase{"san", "forms", "san"}, LookupCase{"-san", "forms", "san"},
                                           LookupCase{"san", "other", ""},
                                           // Only the named list counts, even if another list holds the target.
                                           LookupCase{"2", "y", "a"}, LookupCase{"3", "x", "b"},
                                           LookupCase{"x", "forms", ""},
                                           // Exact bytes: no case folding, no trimming, no prefixes.
                                           LookupCase{"San", "forms", "Kun"}, LookupCase{"SAN", "forms", ""},
                                           LookupCase{"san ", "forms", ""}, LookupCase{"sa", "forms", ""},
                                           LookupCase{"", "forms", "Kun"}, LookupCase{"", "x", ""},
                                           // Other categories are never consulted.
                                           LookupCase{"sama", "forms", ""},
                                           // An entry named "" is indistinguishable from no match.
                                           LookupCase{"found", "nameless", ""}, LookupCase{"anything", "missing", ""}));

// Three ways to have nothing to search: no categories, a category whose name differs only in the
// case of its first letter, and the right category without entries. The second would give "san" if
// category names were compared without case.
TEST(FindKeyWithoutCategory, GivesEmptyResult) {
    EXPECT_EQ(find_key_by_string({}, "san", "forms"), "");
    EXPECT_EQ(find_key_by_string({{"Honorifics", {{"san", {{"forms", {"san"}}}}}}}, "san", "forms"), "");
    EXPECT_EQ(find_key_by_string({{"honorifics", {}}}, "san", "forms"), "");
}

// printMap takes no stream, so its output is caught by holding a capture on std::cout during the
// call.
std::string printed(const OuterMap& dictionary) {
    StreamCapture out(std::cout);
    printMap(dictionary);
    return out.text();
}

// Each step adds one nesting level, with a single key per level so that map order cannot matter.
// Every value is followed by a space, which leaves "Values: -san san " with a trailing one, and an
// empty list still gets its "Values: " line.
TEST(PrintMapTest, WritesIndentedKeysAndValues) {
    EXPECT_EQ(printed({}), "");
    EXPECT_EQ(printed({{"honorifics", {}}}), "Outer Key: honorifics\n");
    EXPECT_EQ(printed({{"honorifics", {{"san", {}}}}}), "Outer Key: honorifics\n  Inner Key: san\n");
    EXPECT_EQ(printed({{"honorifics", {{"san", {{"forms", {}}}}}}}),
              "Outer Key: honorifics\n  Inner Key: san\n    Inner Most Key: forms\n      Values: \n");
    EXPECT_EQ(printed({{"honorifics", {{"san", {{"forms", {"-san", "san"}}}}}}}),
              "Outer Key: honorifics\n  Inner Key: san\n    Inner Most Key: forms\n"
              "      Values: -san san \n");
}

TEST(PrintMapTest, WritesEveryListOnce) {
    const OuterMap dictionary = {{"c", {{"e", {{"l1", {"a"}}, {"l2", {"b", "c"}}}}}}};
    std::string text = printed(dictionary);
    const std::string header = "Outer Key: c\n  Inner Key: e\n";
    // Must stop the test on a mismatch: with a text shorter than the header, the substr below
    // would throw.
    ASSERT_EQ(text.substr(0, header.size()), header);
    std::string lists = text.substr(header.size());
    const std::string first = "    Inner Most Key: l1\n      Values: a \n";
    const std::string second = "    Inner Most Key: l2\n      Values: b c \n";
    // Hash-map order is unspecified; either order is right.
    EXPECT_TRUE(lists == first + second || lists == second + first) << lists;
}

}  // namespace
