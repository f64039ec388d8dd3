// Keys that an earlier key left nothing to change: per text, and per file
// between markup, counted in cues.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subtitle_rewrite.h"

namespace {

TEST(KeyShadows, NameTheEarlierKeyThatTookTheMatches) {
    const CompiledRule rule = CompiledRule::in_order(
        {{"-chan\\b", ""}, {"x", "y"}, {"\\bonii-chan\\b", "big brother"}, {"wake", "rise"}, {"never", "n"}}, "list");
    const std::vector<size_t> candidates = {2, 4};
    EXPECT_EQ(rule.shadows("Onii-chan, wake up!", candidates), (std::vector<KeyShadow>{{2, 0}}));
    // A key that would not have changed the text either way is no shadow.
    EXPECT_TRUE(rule.shadows("wake up!", candidates).empty());
    // Nor one that still changes the text at its own turn.
    EXPECT_TRUE(rule.shadows("Onii-chan x", {1}).empty());
}

TEST(KeyShadows, TheFirstKeyAfterWhichTheLaterOneNoLongerMatches) {
    // "ab" survives "a" -> "a" (same bytes) and falls to "b" -> "c".
    const CompiledRule rule = CompiledRule::in_order({{"a", "a"}, {"b", "c"}, {"ab", "X"}, {"c", "d"}}, "list");
    EXPECT_EQ(rule.shadows("xaby", {2}), (std::vector<KeyShadow>{{2, 1}}));
    // A key made to match by an earlier one is not shadowed by it.
    EXPECT_TRUE(rule.shadows("xb", {3}).empty());
}

TEST(KeyShadows, LongTextsForTheSlowMatcherStillGetAnAnswer) {
    const CompiledRule rule = CompiledRule::in_order({{"b", ""}, {"(a|b)*c", "!"}}, "list");
    const std::string text = std::string(200000, 'b') + "c";
    // "(a|b)*c" still matches "c" after "b" went: not shadowed.
    EXPECT_TRUE(rule.shadows(text, {1}).empty());
    const CompiledRule other = CompiledRule::in_order({{"c", ""}, {"(a|b)*c", "!"}}, "list");
    EXPECT_EQ(other.shadows(text, {1}), (std::vector<KeyShadow>{{1, 0}}));
}

TEST(KeyShadows, FileResultsCountCuesBetweenMarkupOnlyWhenAsked) {
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\nOnii-chan, wake up!\n\n"
                              "2\n00:00:03,000 --> 00:00:04,000\n<i>Onii</i>-chan and Onii-chan\n\n"
                              "3\n00:00:05,000 --> 00:00:06,000\nYuki-chan!\n";
    const CompiledRule rule = CompiledRule::in_order({{"-chan\\b", ""}, {"\\bonii-chan\\b", "big brother"}}, "list");
    RewriteOptions options;
    EXPECT_TRUE(rewrite_subtitle(input, SubtitleFormat::subrip, rule, options).shadowed.empty());
    options.find_shadows = true;
    const SubtitleResult result = rewrite_subtitle(input, SubtitleFormat::subrip, rule, options);
    ASSERT_EQ(result.shadowed.size(), 1u);
    EXPECT_EQ(result.shadowed[0].index, 1u);
    EXPECT_EQ(result.shadowed[0].by, 0u);
    EXPECT_EQ(result.shadowed[0].cues, 2u);  // the first two; markup splits "<i>Onii</i>-chan"
    // A key that changed some cue of the file is not a shadowed key of it.
    const CompiledRule used = CompiledRule::in_order({{"-chan\\b", ""}, {"-", "+"}}, "list");
    const std::string with_dash = input + "\n4\n00:00:07,000 --> 00:00:08,000\nwell-known\n";
    EXPECT_TRUE(rewrite_subtitle(with_dash, SubtitleFormat::subrip, used, options).shadowed.empty());
}

}  // namespace
