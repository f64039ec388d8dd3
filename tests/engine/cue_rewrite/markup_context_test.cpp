// The rule over a text's words in context: keys see the text without its
// markup, and replace only matches that lie between markup.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/markup_spots.h"
#include "subtitle_rewrite.h"

namespace {

MarkupSpots spots_of(const std::vector<MarkupSpots::Spot>& spots) {
    MarkupSpots result;
    for (const MarkupSpots::Spot& spot : spots) {
        result.add(spot.begin, spot.end);
    }
    return result;
}

std::vector<size_t> begins(const MarkupSpots& spots) {
    std::vector<size_t> result;
    for (const MarkupSpots::Spot& spot : spots.spots()) {
        result.push_back(spot.begin);
    }
    return result;
}

TEST(MarkupSpots, AllowsMatchesThatTouchButDoNotReachIntoMarkup) {
    // "ab|cd" with an empty spot at 2, then a one-byte stand-in at [4, 5).
    const MarkupSpots spots = spots_of({{2, 2}, {4, 5}});
    struct Case {
        size_t begin, end;
        bool allowed;
    };
    for (const Case& c : std::vector<Case>{
             {0, 2, true},   // ends where markup begins
             {2, 4, true},   // from an empty spot to a stand-in
             {1, 3, false},  // an empty spot inside
             {2, 2, true},   // empty, at an empty spot
             {3, 5, false},  // covers the stand-in
             {4, 5, false},  // is the stand-in
             {4, 4, true},   // empty, before the stand-in
             {5, 6, true},   // after it
             {5, 5, true},
         }) {
        EXPECT_EQ(spots.allows(c.begin, c.end), c.allowed) << c.begin << ".." << c.end;
    }
    EXPECT_TRUE(MarkupSpots().allows(0, 9));
}

TEST(MarkupSpots, ReplacementsMoveTheSpotsAfterThem) {
    // Plain text "abcdef" (6 bytes), empty spots at 0, 3 and 6.
    MarkupSpots spots = spots_of({{0, 0}, {3, 3}, {6, 6}});
    spots.start_pass(6);
    spots.replaced(0, 0, 2);  // empty at the start: after the markup
    spots.replaced(1, 3, 5);  // ends at a spot: before it
    spots.replaced(3, 3, 1);  // empty at a spot inside the text: after it
    spots.replaced(6, 6, 4);  // empty at the end: before the closing markup
    spots.finish_pass();
    EXPECT_EQ(spots.replaced_count(), 4u);
    EXPECT_EQ(begins(spots), (std::vector<size_t>{0, 2 + 3 + 3, 2 + 3 + 6 + 1 + 4}));
}

TEST(MarkupSpots, StandInsMoveWithTheTextBeforeThem) {
    MarkupSpots spots = spots_of({{2, 3}});
    spots.start_pass(5);
    spots.replaced(2, 2, 3);  // empty before the stand-in
    spots.replaced(3, 4, 0);  // after it
    spots.finish_pass();
    ASSERT_EQ(spots.spots().size(), 1u);
    EXPECT_EQ(spots.spots()[0].begin, 5u);
    EXPECT_EQ(spots.spots()[0].end, 6u);
}

struct ContextCase {
    Markup markup;
    std::string key;
    std::string value;
    std::string text;
    std::string expected;  // "" when nothing changes
};

std::string rewritten(const ContextCase& c) {
    CompiledRule rule({{c.key, c.value}}, "test");
    std::string text = c.text;
    return rewrite_outside_markup(text, c.markup, rule, nullptr) ? text : "";
}

TEST(MarkupInContext, KeysSeeTheNeighboursAcrossMarkup) {
    const std::vector<ContextCase> cases = {
        // "^" and "$" are the plain text's edges, not a tag's.
        {Markup::subrip, "^sensei", "X", "Hello <i>sensei</i>", ""},
        {Markup::subrip, "^hello", "X", "<i>Hello</i> sensei", "<i>X</i> sensei"},
        {Markup::subrip, "hello$", "X", "<i>Hello</i> sensei", ""},
        {Markup::subrip, "sensei$", "X", "Hello <i>sensei</i>", "Hello <i>X</i>"},
        {Markup::ass, "^sensei", "X", "Hello {\\i1}sensei{\\i0}", ""},
        {Markup::webvtt, "^sensei", "X", "Hello <c.x>sensei</c>", ""},
        {Markup::webvtt, "hello$", "X", "<v Kei>Hello</v>", "<v Kei>X</v>"},
        // "\b" sees the letters beside a tag, whichever matcher serves the key.
        {Markup::subrip, "\\bkun\\b", "X", "Tanaka-<i>kun</i>s", ""},
        {Markup::subrip, "\\bk[u]n\\b", "X", "Tanaka-<i>kun</i>s", ""},
        {Markup::subrip, "\\b(k)un\\b(?!s)", "X", "Tanaka-<i>kun</i>s", ""},
        {Markup::subrip, "\\bkun\\b", "X", "Tanaka-<i>kun</i>!", "Tanaka-<i>X</i>!"},
        {Markup::ass, "\\bkun\\b", "X", "Tanaka{\\b1}kun{\\b0}", ""},
        {Markup::webvtt, "\\bkun\\b", "X", "Tanaka<b>kun</b>", ""},
        // Lookaheads see past the markup.
        {Markup::subrip, "sensei(?=!)", "X", "<i>sensei</i>!", "<i>X</i>!"},
        {Markup::subrip, "sensei(?=\\?)", "X", "<i>sensei</i>!", ""},
        {Markup::ass, "sensei(?= kun)", "X", "{\\i1}sensei{\\i0} kun", "{\\i1}X{\\i0} kun"},
        {Markup::webvtt, "sensei(?=!)", "X", "<c.x>sensei</c>!", "<c.x>X</c>!"},
        // "." sees the character on the other side of the tag.
        {Markup::subrip, "a.c", "X", "a<b>b</b>c", ""},
        {Markup::subrip, "a.", "X", "a<b>b</b>c", ""},
        // A match that would cover or split markup is left as it is; the
        // others are replaced.
        {Markup::subrip, "hello sensei", "X", "Hello <i>sensei</i>", ""},
        {Markup::subrip, "a", "X", "a<i>a</i>a", "X<i>X</i>X"},
        {Markup::subrip, "ab", "X", "a<i>b</i>ab", "a<i>b</i>X"},
        {Markup::ass, "a b", "X", "a{\\i1} b a b", "a{\\i1} b X"},
        // Empty matches: inside a text after its markup, at the end before it.
        {Markup::subrip, "^", "[", "<i>Hello</i>", "<i>[Hello</i>"},
        {Markup::subrip, "$", "]", "<i>Hello</i>", "<i>Hello]</i>"},
        {Markup::subrip, "(?=sensei)", "Mr. ", "Hello <i>sensei</i>", "Hello <i>Mr. sensei</i>"},
        // ASS line breaks and hard spaces read as such, and stay markup.
        {Markup::ass, "\\bworld", "X", "Hello\\Nworld", "Hello\\NX"},
        {Markup::ass, "hello\\sworld", "X", "Hello\\Nworld", ""},
        {Markup::ass, "o\\b", "0", "Hello\\hworld\\nfoo", "Hell0\\hworld\\nfo0"},
        // WebVTT references read as their character.
        {Markup::webvtt, "\\btom\\b", "X", "Tom&amp;Jerry", "X&amp;Jerry"},
        {Markup::webvtt, "tom(?=&)", "X", "Tom&amp;Jerry", "X&amp;Jerry"},
        {Markup::webvtt, "tom&jerry", "X", "Tom&amp;Jerry", ""},
        {Markup::webvtt, "caf.\\b", "X", "caf&eacute;s", ""},
        // Markup before and after keys that change lengths stays in place.
        {Markup::subrip, "o", "oo", "<b>o</b>o<i>o</i>", "<b>oo</b>oo<i>oo</i>"},
        {Markup::subrip, "hello ", "", "{\\an8}Hello <i>you</i>", "{\\an8}<i>you</i>"},
        // Only markup: nothing to rewrite.
        {Markup::subrip, "^", "X", "<i></i>", ""},
    };
    for (const ContextCase& c : cases) {
        EXPECT_EQ(rewritten(c), c.expected) << c.key << " on " << c.text;
    }
}

TEST(MarkupInContext, KeysApplyInTurnOnWhatTheEarlierOnesLeft) {
    const CompiledRule rule = CompiledRule::in_order(
        {{"\\bbaka\\b", "idiot"}, {"^idiot", "Idiot"}, {"sensei", "the teacher"}, {"^the", "The"}}, "test");
    std::string text = "You <b>baka</b>, ask <i>sensei</i>.";
    KeyMatches matches(rule.size(), 0);
    EXPECT_TRUE(rewrite_outside_markup(text, Markup::subrip, rule, &matches));
    EXPECT_EQ(text, "You <b>idiot</b>, ask <i>the teacher</i>.");
    EXPECT_EQ(matches, (KeyMatches{1, 0, 1, 0}));
    text = "<i>Baka</i>, ask <b>sensei</b>!";
    EXPECT_TRUE(rewrite_outside_markup(text, Markup::subrip, rule, &matches));
    EXPECT_EQ(text, "<i>Idiot</i>, ask <b>the teacher</b>!");
    EXPECT_EQ(matches, (KeyMatches{2, 1, 2, 0}));
    std::string counted = "<i>a</i>b a";
    EXPECT_EQ(changes_outside_markup(counted, Markup::subrip, CompiledRule({{"a\\b", "x"}}, "test")),
              (std::vector<KeyChange>{{0, 1}}));
    EXPECT_EQ(counted, "<i>a</i>b x");
}

TEST(MarkupInContext, MarkupStaysWhenTheRuleBreaksUtf8) {
    CompiledRule rule({{"\xC3", "x"}}, "test");
    std::string text = "<i>caf\xC3\xA9</i>";
    EXPECT_THROW(rewrite_outside_markup(text, Markup::subrip, rule, nullptr), std::invalid_argument);
    EXPECT_EQ(text, "<i>caf\xC3\xA9</i>");
}

}  // namespace
