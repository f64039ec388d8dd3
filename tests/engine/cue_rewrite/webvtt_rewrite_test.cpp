// WebVTT files rewritten in memory: only cue texts change; the header,
// comment, style and region blocks, identifiers, timings and settings stay.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subtitle_rewrite.h"

namespace {

// Passes WebVTT text through rewrite_subtitle with default options and compares the outcome byte
// by byte, so a change outside a cue text shows up. The helper compiles the map of keys and
// replacements anew for each call, which keeps the tests independent of one another. Besides the
// data, the tests look at the changed flag, the per-cue texts, the match counts and the notes.
// Findings of the reader surface here as well: its notes in the result, its errors as
// std::invalid_argument.
SubtitleResult rewrite(const std::string& input, const WordMap& words) {
    CompiledRule rule(words, "test");
    return rewrite_subtitle(input, SubtitleFormat::webvtt, rule, RewriteOptions());
}

// Every block kind mentions "san" outside the cue texts; "&san;" is no
// character reference, so its "san" is text.
const char* const kWebVtt = "\xEF\xBB\xBF"
                            "WEBVTT - san\r\nKind: captions\r\n\r\n"
                            "NOTE san\r\nsan\r\n\r\n"
                            "STYLE\r\n::cue(.san) { color: red; }\r\n\r\n"
                            "REGION\r\nid:san\r\n\r\n"
                            "san\r\n00:01.000 --> 00:02.000 region:san align:start\r\n<v "
                            "Tanaka-san>Tanaka-san?</v>\r\n<c.san>san</c> &san;\r\n\r\n"
                            "00:00:03.000 --> 00:00:04.000\r\n\r\n"
                            "00:05.000 --> 00:06.000\r\nTanaka-san";

TEST(WebVttRewrite, ChangesOnlyCueTextsOutsideMarkup) {
    const SubtitleResult result = rewrite(kWebVtt, {{"-?san", ""}});
    std::string expected = kWebVtt;
    // The 25 bytes are the voice tag (14) and "Tanaka-san?" (11). The name inside the tag must
    // survive while the spoken one loses its ending.
    expected.replace(expected.find("<v Tanaka-san>Tanaka-san?"), 25, "<v Tanaka-san>Tanaka?");
    expected.replace(expected.find("<c.san>san</c> &san;"), 20, "<c.san></c> &;");
    // rfind picks the final cue, since the same name also stands in the voice tag further up.
    expected.replace(expected.rfind("Tanaka-san"), 10, "Tanaka");
    EXPECT_EQ(result.data, expected);
    ASSERT_EQ(result.cues.size(), 3u);
    EXPECT_EQ(result.cues[0].number, "san");
    EXPECT_EQ(result.cues[0].start_ms, 1000);
    // The cue's lines are joined by "\n" here although the data has CRLF, which stays as it was in
    // result.data.
    EXPECT_EQ(result.cues[0].before, "<v Tanaka-san>Tanaka-san?</v>\n<c.san>san</c> &san;");
    EXPECT_EQ(result.cues[1].start_ms, 3000);
    EXPECT_EQ(result.cues[1].after, "");
    ASSERT_EQ(result.key_counts.size(), 1u);
    // Four matches: "-san" in the first line, "san" between the c tags, "san" in "&san;" and
    // "-san" in the last cue. Those in tags and other blocks are not counted.
    EXPECT_EQ(result.key_counts[0].count, 4u);
}

TEST(WebVttRewrite, CueWithoutTextGetsNothingInserted) {
    // The first and third cues have no text; the third also ends the data without a line end.
    const std::string input =
        "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\na\n\n00:05.000 --> 00:06.000";
    // Keys that match an empty text: only the cue with text changes.
    const SubtitleResult result = rewrite(input, {{"^", "X"}, {"$", "Y"}});
    EXPECT_EQ(result.data,
              "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\nXaY\n\n00:05.000 --> 00:06.000");
    EXPECT_EQ(result.cues[0].after, "");
    EXPECT_EQ(result.cues[2].after, "");
}

TEST(WebVttRewrite, KeepsLineEndsAndGivesTheInputBackWhenNothingMatches) {
    const std::string input = "WEBVTT\r\r1\r00:01.000 --> 00:02.000\ra\r\nb\nc";
    // "$&" stands for the whole match, so each letter doubles while the CR, CRLF and LF around it
    // stay.
    EXPECT_EQ(rewrite(input, {{"[abc]", "$&$&"}}).data, "WEBVTT\r\r1\r00:01.000 --> 00:02.000\raa\r\nbb\ncc");
    // Both keys occur in the file, but outside the cue text, so they must not match.
    const SubtitleResult same = rewrite(input, {{"WEBVTT", "x"}, {"-->", "x"}});
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.data, input);
}

TEST(WebVttRewrite, ReaderNotesComeBack) {
    const SubtitleResult result = rewrite("00:01.000 --> 00:02.000\na\n", {{"a", "b"}});
    // The missing header is reported but not added.
    EXPECT_EQ(result.data, "00:01.000 --> 00:02.000\nb\n");
    EXPECT_EQ(result.notes, std::vector<std::string>{"line 1: no WEBVTT header"});
    ASSERT_EQ(result.cues.size(), 1u);
}

TEST(WebVttRewrite, NotesARewrittenTextThatEndsItsCue) {
    // Either replacement would make a reader end the cue early. The cue then keeps its old text,
    // and as it is the sole cue, the result counts as unchanged.
    for (const char* replacement : {"a\n\nb", "a --> b"}) {
        const SubtitleResult result = rewrite("WEBVTT\n\n7\n00:01.000 --> 00:02.000\na\n", {{"a", replacement}});
        ASSERT_EQ(result.notes.size(), 1u) << replacement;
        EXPECT_EQ(result.notes[0],
                  "cue 1 (number 7, line 4): not rewritten: key \"a\" puts an empty line or \"-->\" in it, where a "
                  "reader ends the cue");
        EXPECT_FALSE(result.changed);
    }
    // A line of blanks does not end a WebVTT cue.
    EXPECT_TRUE(rewrite("WEBVTT\n\n00:01.000 --> 00:02.000\na\n", {{"a", "a\n \nb"}}).notes.empty());
}

TEST(WebVttRewrite, BlocksWithUnreadableTimingsStayAsTheyAre) {
    // Both blocks contain "a", but "00:03" lacks milliseconds, so the second is no cue and keeps
    // its text.
    const std::string input = "WEBVTT\n\n00:01.000 --> 00:02.000\na\n\n00:03 --> 00:04.000\na\n";
    const SubtitleResult result = rewrite(input, {{"a", "b"}});
    EXPECT_EQ(result.data, "WEBVTT\n\n00:01.000 --> 00:02.000\nb\n\n00:03 --> 00:04.000\na\n");
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0],
              "line 6: cue timings not readable (times are HH:MM:SS.mmm or MM:SS.mmm); block left as it is");
}

TEST(WebVttRewrite, ReaderErrorsNameTheDataAndTheLine) {
    try {
        rewrite("Hello\n\nthere\n", {{"a", "b"}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()), "subtitle data: line 1: no WEBVTT header and no cue: not a WebVTT file");
    }
}

}  // namespace
