// The WebVTT markup splitter: which parts of a cue text are tags and
// character references, and that the pieces always cover the text in order.
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formats/webvtt/webvtt_markup.h"
#include "test_support.h"

namespace {

// The pieces as text, markup in brackets: "Hi [<i>]you[</i>]".
std::string shown(const std::string& text) {
    std::vector<TextPiece> pieces = {{0, 0, true}};  // replaced, not added to
    // Pieces hold offsets into `text`, not copies, so `text` has to outlive them.
    split_webvtt_markup(text, pieces);
    std::string out;
    for (const TextPiece& piece : pieces) {
        std::string part = text.substr(piece.begin, piece.end - piece.begin);
        // Brackets mark the borders of each piece, so two adjacent tags show as "[<i>][&amp;]" and
        // not as one. The texts in the cases contain no brackets of their own.
        out += piece.markup ? "[" + part + "]" : part;
    }
    return out;
}

TEST(WebVttMarkup, TagsAndReferencesAreMarkup) {
    struct Case {
        std::string text;
        std::string pieces;
    };
    // A "<" opens markup up to the next ">", across line ends, or to the end of the text if none
    // follows, so "a < b" gives "[< b]"; a ">" alone is plain. A reference needs its semicolon and
    // either a known name or valid digits, otherwise its "&" stays plain. References inside a tag
    // are part of the tag's piece.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain words", "plain words"},
        {"<v Bob>Hello</v>", "[<v Bob>]Hello[</v>]"},
        {"<v.loud Mary Ann>Hi", "[<v.loud Mary Ann>]Hi"},
        {"<c.yellow.bg_blue>x</c>", "[<c.yellow.bg_blue>]x[</c>]"},
        {"<i>a</i><b>b</b><u>c</u>", "[<i>]a[</i>][<b>]b[</b>][<u>]c[</u>]"},
        {"<ruby>kan<rt>kan</rt>ji<rt>ji</rt></ruby>", "[<ruby>]kan[<rt>]kan[</rt>]ji[<rt>]ji[</rt>][</ruby>]"},
        {"<lang en-GB>colour</lang>", "[<lang en-GB>]colour[</lang>]"},
        {"One <00:00:01.000>two <00:02.500>three", "One [<00:00:01.000>]two [<00:02.500>]three"},
        {"multi\nline <i>text\r\nhere</i>", "multi\nline [<i>]text\r\nhere[</i>]"},
        {"a tag <v\nacross lines>x", "a tag [<v\nacross lines>]x"},
        {"an unknown <font color=red>tag</font>", "an unknown [<font color=red>]tag[</font>]"},
        {"cut off <i", "cut off [<i]"},
        {"a < b", "a [< b]"},
        {"a > b", "a > b"},
        {"Tom &amp; Jerry", "Tom [&amp;] Jerry"},
        {"&lt;i&gt; is a tag", "[&lt;]i[&gt;] is a tag"},
        {"no&nbsp;break", "no[&nbsp;]break"},
        {"&lrm;&rlm;&hellip;&frac12;", "[&lrm;][&rlm;][&hellip;][&frac12;]"},
        {"&#169; &#x263A; &#X263a;", "[&#169;] [&#x263A;] [&#X263a;]"},
        {"bare & and &amp and &; and &#; and &#x; and &1a; and &#12a;", "bare & and &amp and &; and &#; and &#x; and "
                                                                        "&1a; and &#12a;"},
        {"&&amp;;", "&[&amp;];"},
        {"<i>&amp;</i>", "[<i>][&amp;][</i>]"},
        {"<i title=\"&amp;\">x", "[<i title=\"&amp;\">]x"},
        // Only names HTML defines, as written, are references.
        {"&foo; &Amp; &eacute; &AMP; &zwnj;", "&foo; &Amp; [&eacute;] [&AMP;] [&zwnj;]"},
        {"Q&A; R&amp;D", "Q&A; R[&amp;]D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.text), c.pieces) << c.text;
    }
}

TEST(WebVttMarkup, ReferencesReadAsTheirCharacter) {
    // Zero, a surrogate and a number too large for 64 bits name no usable character and read as
    // U+FFFD, bytes EF BF BD. An unknown name or a tag is no reference and gives an empty string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&amp;", "&"},
        {"&lt;", "<"},
        {"&nbsp;", "\xC2\xA0"},
        {"&rlm;", "\xE2\x80\x8F"},
        {"&eacute;", "\xC3\xA9"},
        {"&#65;", "A"},
        {"&#x263A;", "\xE2\x98\xBA"},
        {"&#0;", "\xEF\xBF\xBD"},
        {"&#xD800;", "\xEF\xBF\xBD"},
        {"&#99999999999999999999;", "\xEF\xBF\xBD"},
        {"&foo;", ""},
        {"<i>", ""},
    };
    for (const auto& [piece, text] : cases) {
        EXPECT_EQ(webvtt_reference_text(piece), text) << piece;
    }
}

// Pieces cover the text in order, without gaps or empty pieces, and two
// plain pieces never stand side by side.
TEST(WebVttMarkup, PiecesCoverRandomTexts) {
    std::mt19937 random(15122026);
    // Shared by all rounds, so pieces left over from the previous text would break the position
    // check.
    std::vector<TextPiece> pieces;
    for (int round = 0; round < 5000; ++round) {
        // The alphabet is dense in markup characters, so short texts often contain cut-off tags,
        // nested "&" and numeric references such as "&#x1a;". The length runs from 0 to 24.
        std::string text = random_text(random, "<>&;#x1aZ /.\n", 24);
        split_webvtt_markup(text, pieces);
        size_t position = 0;
        bool previous_plain = false;
        for (const TextPiece& piece : pieces) {
            // `position` is where the last piece ended: a larger begin would be a gap, a smaller
            // one an overlap.
            ASSERT_EQ(piece.begin, position) << text;
            ASSERT_LT(piece.begin, piece.end) << text;
            // A failed reference such as "&;" must therefore merge with the plain text around it.
            EXPECT_FALSE(previous_plain && !piece.markup) << text;
            if (piece.markup) {
                char first = text[piece.begin];
                EXPECT_TRUE(first == '<' || first == '&') << text;
            }
            previous_plain = !piece.markup;
            position = piece.end;
        }
        // Catches an uncovered tail, which the loop cannot see; for an empty text it demands that
        // there are no pieces.
        EXPECT_EQ(position, text.size()) << text;
    }
}

}  // namespace
