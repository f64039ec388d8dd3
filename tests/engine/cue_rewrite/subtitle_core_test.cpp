// Faithful rewriting in memory: only cue texts change, and only outside
// markup; line ends, encodings and everything between cues stay.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subtitle_rewrite.h"
#include "text/text_encoding.h"

namespace {

// Applies word rules to subtitle data held in memory and checks the bytes that come back, usually
// against a whole expected file. A short helper compiles the word map into a rule, sets the markup
// option and calls rewrite_subtitle. The tests then read the result: the data, the text of each
// cue before and after, the match counts per key and the notes. They cover line ends, tags and
// escapes, wide encodings and the errors for invalid UTF-8, and the last two call the name lookup
// and the markup rewriter directly.
SubtitleResult rewrite(const std::string& input, SubtitleFormat format, const WordMap& words,
                       bool rewrite_markup = false) {
    CompiledRule rule(words, "test");
    RewriteOptions options;
    options.rewrite_markup = rewrite_markup;
    return rewrite_subtitle(input, format, rule, options);
}

// Both cues carry the number 1, with a mark, coordinates and two empty lines around them. Output
// rebuilt from parsed cues could easily lose one of these, so they show whether the bytes outside
// the texts are kept.
const char* const kSubRip =
    "\xEF\xBB\xBF"
    "1\r\n00:00:01,000 --> 00:00:02,000 X1:100 X2:200 Y1:10 Y2:20\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n\r\n"
    "1\r\n00:00:03,000 --> 00:00:04,000\r\n<i>Tanaka-san</i> {\\an8}here\r\n";

TEST(RewriteSubtitle, ReplacesOnlyTheCueTexts) {
    // The key "sensei" also matches "Sensei", so letter case is ignored, and the replacement goes
    // in exactly as written.
    const SubtitleResult result = rewrite(kSubRip, SubtitleFormat::subrip, {{"-san", ""}, {"sensei", "teacher"}});
    EXPECT_EQ(result.data,
              "\xEF\xBB\xBF"
              "1\r\n00:00:01,000 --> 00:00:02,000 X1:100 X2:200 Y1:10 Y2:20\r\n- Tanaka?\r\n- teacher!\r\n\r\n\r\n"
              "1\r\n00:00:03,000 --> 00:00:04,000\r\n<i>Tanaka</i> {\\an8}here\r\n");
    ASSERT_EQ(result.cues.size(), 2u);
    // In the cue report lines are joined by "\n", although the file itself uses "\r\n".
    EXPECT_EQ(result.cues[0].before, "- Tanaka-san?\n- Sensei!");
    EXPECT_EQ(result.cues[0].after, "- Tanaka?\n- teacher!");
    // The number is the text found in the file and may repeat; the position counts the cues from
    // 1, so the second cue has number "1" and position 2.
    EXPECT_EQ(result.cues[1].number, "1");
    EXPECT_EQ(result.cues[1].position, 2u);
    EXPECT_EQ(result.cues[1].start_ms, 3000);
    ASSERT_EQ(result.key_counts.size(), 2u);
    EXPECT_EQ(result.key_counts[0].index, 0u);  // "-san"
    EXPECT_EQ(result.key_counts[0].count, 2u);
    EXPECT_EQ(result.key_counts[1].count, 1u);
    EXPECT_TRUE(result.changed);
}

struct IdentityCase {
    const char* name;
    SubtitleFormat format;
    // A std::string and not a char pointer, because UTF-16 data holds NUL bytes that would end a C
    // string early.
    std::string input;
};

TEST(RewriteSubtitle, GivesTheInputBackWhenNothingMatches) {
    const std::string utf16 = encode_from_utf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n", TextEncoding::utf16le);
    const IdentityCase cases[] = {
        {"crlf and bom", SubtitleFormat::subrip, kSubRip},
        {"cr only, no final line end", SubtitleFormat::subrip, "1\r00:00:01,000 --> 00:00:02,000\rA\rB"},
        {"blank lines everywhere", SubtitleFormat::subrip, "\n\n1\n00:00:01,000 --> 00:00:02,000\nA\n\n\n\nB\n\n"},
        {"utf-16", SubtitleFormat::subrip, utf16},
        {"ass without final line end", SubtitleFormat::ass,
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(10,20)}x"},
    };
    for (const IdentityCase& each : cases) {
        // "zzz" occurs in no input, and "pos" occurs only inside the override block of the ass
        // case, so neither may match.
        const SubtitleResult result = rewrite(each.input, each.format, {{"zzz", "y"}, {"pos", "X"}});
        EXPECT_EQ(result.data, each.input) << each.name;
        EXPECT_FALSE(result.changed) << each.name;
        // Keys without a match get no entry at all, not an entry with count 0.
        EXPECT_TRUE(result.key_counts.empty()) << each.name;
    }
}

TEST(RewriteSubtitle, KeepsEachLineEndOfACue) {
    // The three text lines end in "\r\n", "\r" and "\n", so any line end that is normalized shows
    // up in the result.
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\na\r\nb\rc\n";
    // "$&" stands for the whole match, so each letter is doubled while its own line end stays
    // after it.
    EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"[abc]", "$&$&"}}).data,
              "1\n00:00:01,000 --> 00:00:02,000\naa\r\nbb\rcc\n");
    // A key does not match across a line break unless it says so.
    EXPECT_FALSE(rewrite(input, SubtitleFormat::subrip, {{"a b", "x"}}).changed);
    // Fewer or more line breaks: each takes the cue's first line end.
    EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"\\n", " "}}).data, "1\n00:00:01,000 --> 00:00:02,000\na b c\n");
    // The text grows from three lines to four, so the old line ends no longer pair up with the
    // lines. The three inner breaks all become "\r\n", the first line end of the cue, and the
    // final "\n" is left alone.
    EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"b", "b\nb"}}).data,
              "1\n00:00:01,000 --> 00:00:02,000\na\r\nb\r\nb\r\nc\n");
    // A blank line would end the cue there: the cue keeps its text.
    EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"b", "b\n"}}).data, input);
    // A one-line cue takes the line end after it.
    EXPECT_EQ(rewrite("1\r\n00:00:01,000 --> 00:00:02,000\r\nab\r\n", SubtitleFormat::subrip, {{"a", "a\n"}}).data,
              "1\r\n00:00:01,000 --> 00:00:02,000\r\na\r\nb\r\n");
}

TEST(RewriteSubtitle, NotesARewrittenTextThatEndsItsCue) {
    const SubtitleResult result =
        rewrite("1\n00:00:01,000 --> 00:00:02,000\na\n", SubtitleFormat::subrip, {{"a", "a\n\nb"}});
    // The replacement puts an empty line inside the text, and a SubRip reader would end the cue
    // there. The caller learns of this through a note, not an exception.
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("blank line"), std::string::npos);
}

// "pos" stands in the style field, in a tag and in the text, and "blur" in a tag and in the text,
// so one rule shows which of these places are rewritten.
const char* const kScript =
    "[Script Info]\r\n\r\n[Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,pos,,0,0,0,,{\\pos(10,20)\\blur2}Oni-chan\\Nblur n pos\r\n";

TEST(RewriteSubtitle, AssMarkupStaysUnlessAsked) {
    const WordMap words = {{"pos", "X"}, {"blur", "B"}, {"n", "m"}};
    EXPECT_EQ(rewrite(kScript, SubtitleFormat::ass, words).data,
              "[Script Info]\r\n\r\n[Events]\r\n"
              "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
              "Dialogue: 0,0:00:01.00,0:00:02.00,pos,,0,0,0,,{\\pos(10,20)\\blur2}Omi-cham\\NB m X\r\n");
    // With the option on, tags and escapes are treated like text: \pos becomes \X, and \N becomes
    // \m because the key "n" ignores case. The style field "pos" stays even now, as it lies
    // outside the cue text.
    EXPECT_EQ(rewrite(kScript, SubtitleFormat::ass, words, true).data,
              "[Script Info]\r\n\r\n[Events]\r\n"
              "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
              "Dialogue: 0,0:00:01.00,0:00:02.00,pos,,0,0,0,,{\\X(10,20)\\B2}Omi-cham\\mB m X\r\n");
}

TEST(RewriteSubtitle, AssLineBreakAddedIsAnEscape) {
    const SubtitleResult result = rewrite(kScript, SubtitleFormat::ass, {{"Oni-chan", "Oni-\nchan"}});
    // A Dialogue entry has to stay on one line of the script, so a line break in a replacement is
    // written as the escape \N.
    EXPECT_NE(result.data.find("}Oni-\\Nchan\\N"), std::string::npos) << result.data;
    // The report shows the added break as a real "\n", while the \N that was already in the script
    // stays an escape.
    EXPECT_EQ(result.cues[0].after, "{\\pos(10,20)\\blur2}Oni-\nchan\\Nblur n pos");
}

TEST(RewriteSubtitle, SubRipMarkupStays) {
    // "font" and "red" occur both in the tag and in the text, and only the text may change; "an8"
    // occurs only in the override block.
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\n<font color=\"red\">{\\an8}red font</font>\n";
    EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"font", "F"}, {"red", "R"}, {"an8", "x"}}).data,
              "1\n00:00:01,000 --> 00:00:02,000\n<font color=\"red\">{\\an8}R F</font>\n");
}

TEST(RewriteSubtitle, WritesBackInTheInputsEncoding) {
    for (TextEncoding encoding : {TextEncoding::utf16le, TextEncoding::utf16be, TextEncoding::utf32le}) {
        // Input and expected output pass through the same encoder, so the rewrite must return the
        // same byte order and width. The É checks a character outside ASCII.
        const std::string input = encode_from_utf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nÉcole-san\r\n", encoding);
        EXPECT_EQ(rewrite(input, SubtitleFormat::subrip, {{"-san", ""}}).data,
                  encode_from_utf8("1\r\n00:00:01,000 --> 00:00:02,000\r\nÉcole\r\n", encoding));
    }
}

TEST(RewriteSubtitle, RefusesTextThatIsNotUtf8) {
    // Written as try and catch because the message is checked too; FAIL() reports the case where
    // nothing is thrown.
    try {
        rewrite("1\n00:00:01,000 --> 00:00:02,000\nab\xE9\n", SubtitleFormat::subrip, {{"a", "b"}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // The offset counts from 0: "1\n" takes 2 bytes, the time line with its line feed 30, and
        // "ab" two more, so \xE9 is byte 34.
        EXPECT_EQ(std::string(error.what()),
                  "subtitle data is not valid UTF-8: line 3, byte offset 34 (decode other encodings first)");
    }
}

TEST(RewriteSubtitle, NamesTheCueWhoseRewriteIsNotUtf8) {
    try {
        // The input is valid: \xC3\xA9 is one character. The key matches only its second byte, and
        // removing that leaves a lone \xC3, so the error comes from the rewritten text and not
        // from the input.
        rewrite("1\n00:00:01,000 --> 00:00:02,000\n\xC3\xA9\n", SubtitleFormat::subrip, {{"\xA9", ""}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("cue 1 (number 1, line 2)"), std::string::npos) << error.what();
    }
}

TEST(FormatRegistry, LooksUpByName) {
    EXPECT_EQ(format_named("srt"), SubtitleFormat::subrip);
    EXPECT_EQ(format_named("ass"), SubtitleFormat::ass);
    EXPECT_EQ(markup_named("ass"), Markup::ass);
    EXPECT_EQ(markup_named("srt"), Markup::subrip);
    EXPECT_EQ(format_named("vtt"), SubtitleFormat::webvtt);
    EXPECT_EQ(markup_named("vtt"), Markup::webvtt);
    try {
        // The lookup knows the short name "vtt" only. The enumerator's name is not accepted, and
        // the message lists the names that are.
        format_named("webvtt");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "unknown subtitle kind 'webvtt' (known: 'srt', 'ass', 'vtt')");
    }
}

TEST(MarkupRewrite, CountsMatchesAcrossPieces) {
    CompiledRule rule({{"a", "b"}, {"q", "r"}}, "test");
    std::string text = "a<i>a</i>a";
    // One counter per key, all starting at 0, in the order of the rule's keys.
    KeyMatches matches(rule.size(), 0);
    EXPECT_TRUE(rewrite_outside_markup(text, Markup::subrip, rule, &matches));
    EXPECT_EQ(text, "b<i>b</i>b");
    // The tags cut the text into three pieces with one "a" each; their matches add up to 3, and
    // "q" stays at 0.
    EXPECT_EQ(matches, (KeyMatches{3, 0}));
    // Results keep the order of the inputs. "<a>" is markup as a whole, so it counts as unchanged
    // although it contains the key "a".
    const RewrittenBatch texts = rewrite_all_outside_markup({"<a>", "a", "q"}, Markup::subrip, rule);
    EXPECT_FALSE(texts.changed(0));
    EXPECT_EQ(texts.text(1), "b");
    EXPECT_EQ(texts.text(2), "r");
}

}  // namespace
