// Where the format readers find cue texts, cue times, and markup splitting.
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "formats/ass/ass_spans.h"
#include "formats/cue_times.h"
#include "formats/markup.h"
#include "formats/subrip/subrip_spans.h"
#include "formats/subrip/subrip_text.h"
#include "test_support.h"

namespace {

// A span is a half-open range of byte offsets into the text that was read, so the same text must
// be passed here. A begin past its end makes substr throw.
std::string span_text(std::string_view text, const CueSpan& span) {
    return std::string(text.substr(span.begin, span.end - span.begin));
}

TEST(SubRipSpans, CoverTheTextLinesOnly) {
    const std::string text = "\xEF\xBB\xBF"
                             "1\r\n00:00:01,000 --> 00:00:02,500 X1:10 X2:20\r\n- Hi.\r\n- There.\r\n\r\n\r\n"
                             "1\r\n00:00:03,000 --> 00:00:04,000\r\nAgain\r\n\r\n"
                             "3\n00:01:00.5 --> 00:01:01,25\nlast";
    const CueReading reading = read_subrip_spans(text);
    ASSERT_EQ(reading.cues.size(), 3u);
    // Line ends between the text lines belong to the span, but the one after the last does not.
    EXPECT_EQ(span_text(text, reading.cues[0]), "- Hi.\r\n- There.");
    EXPECT_EQ(span_text(text, reading.cues[1]), "Again");
    EXPECT_EQ(span_text(text, reading.cues[2]), "last");
    EXPECT_EQ(reading.cues[0].number, "1");
    EXPECT_EQ(reading.cues[1].number, "1");  // a repeated number is a cue of its own
    EXPECT_EQ(reading.cues[0].start_ms, 1000);
    EXPECT_EQ(reading.cues[0].end_ms, 2500);
    // The fraction is read as a decimal part and not as a count of milliseconds: .5 is 500, so
    // 00:01:00.5 is 60500, and ,25 in the end time is 250.
    EXPECT_EQ(reading.cues[2].start_ms, 60500);
    EXPECT_EQ(reading.cues[2].end_ms, 61250);
    EXPECT_EQ(reading.cues[0].line, 2u);
    EXPECT_EQ(reading.cues[2].line, 12u);  // its time line
}

TEST(SubRipSpans, CueWithoutNumberOrTextOrTimes) {
    const std::string text = "intro\n\n00:00:01,000 --> 00:00:02,000\n\n7\nno time line\n";
    const CueReading reading = read_subrip_spans(text);
    ASSERT_EQ(reading.cues.size(), 3u);
    // Without a number line the first two cues are reported as 0 and 1; the third has a line of
    // its own and keeps its 7.
    EXPECT_EQ(reading.cues[0].number, "0");
    // No time line has come yet whose times could be carried over, so the start is -1.
    EXPECT_EQ(reading.cues[0].start_ms, -1);
    EXPECT_EQ(span_text(text, reading.cues[0]), "intro");
    EXPECT_EQ(reading.cues[1].number, "1");
    // A cue with no text still gets a span, empty but with a place in the file.
    EXPECT_EQ(reading.cues[1].begin, reading.cues[1].end);
    EXPECT_EQ(reading.cues[2].number, "7");
    EXPECT_EQ(reading.cues[2].start_ms, 1000);  // the times of the cue before it
    EXPECT_EQ(span_text(text, reading.cues[2]), "no time line");
}

// On any mix of lines the spans hold exactly the text lines the SubRip
// reader joins, and the same numbers.
TEST(SubRipSpans, AgreeWithTheSubRipReader) {
    // The pieces mix number lines, two forms of time line, empty and blank lines and plain text,
    // so that blocks come out incomplete or in odd order.
    const std::vector<std::string> pieces = {
        "1", "2", "00:00:01,000 --> 00:00:02,000", "", "  ", "text", "- a", "1:2:3.4 -> 1:2:3,5"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(19);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const unsigned lines = random() % 12;
        for (unsigned k = 0; k < lines; ++k) {
            text += pieces[random() % pieces.size()];
            // Lines before the last need an end to stay apart; the last one goes without in about
            // half the rounds, to cover text that stops in mid-line.
            if (k + 1 < lines || random() % 2 == 0) {
                text += ends[random() % ends.size()];
            }
        }
        // The callback collects what the other reader makes of the same text: the number as an
        // integer and the text lines already joined.
        std::vector<std::pair<int, std::string>> expected;
        parse_subrip_text(text, [&](int number, std::string_view, std::string_view, std::string& joined) {
            expected.emplace_back(number, joined);
        });
        const CueReading reading = read_subrip_spans(text);
        // Without a time line the text is no subtitle, whatever the stream parser reads.
        const bool timed = text.find("-->") != std::string::npos || text.find(" -> ") != std::string::npos;
        EXPECT_EQ(reading.is_subtitle, timed) << text;
        if (!timed) {
            EXPECT_TRUE(reading.cues.empty()) << text;
            continue;
        }
        // Fatal, since the loop below indexes reading.cues by the positions of expected.
        ASSERT_EQ(reading.cues.size(), expected.size()) << text;
        for (size_t k = 0; k < expected.size(); ++k) {
            std::string joined;
            std::string line;
            // The span lacks its final line end; adding one lets the loop below flush the last
            // line like the others.
            const std::string span = span_text(text, reading.cues[k]) + "\n";
            // Joins the raw span as the SubRip reader joins its lines: split at LF, CR or CR LF,
            // drop blank lines, put one blank between the rest. "text\r\n- a" becomes "text - a".
            for (size_t i = 0; i < span.size(); ++i) {
                if (span[i] != '\r' && span[i] != '\n') {
                    line += span[i];
                    continue;
                }
                if (span[i] == '\r' && i + 1 < span.size() && span[i + 1] == '\n') {
                    ++i;
                }
                if (line.find_first_not_of(" \t") != std::string::npos) {
                    joined += joined.empty() ? line : " " + line;
                }
                line.clear();
            }
            EXPECT_EQ(joined, expected[k].second) << text;
            // The span reader keeps the number as text, so it is turned into an integer before the
            // two are compared.
            EXPECT_EQ(leading_integer(reading.cues[k].number), expected[k].first) << text;
        }
    }
}

const char* const kScript =
    "[Script Info]\r\nTitle: x\r\n\r\n[V4+ Styles]\r\nFormat: Name, Fontname\r\nStyle: Default,Arial\r\n\r\n"
    "  [Events]\r\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\pos(1,2)}Hi, there\\Nyou\r\n"
    "Comment: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,not a cue\r\n"
    "\tDialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,\r\n"
    "Dialogue: 0,0:00:05.00\r\n"
    "Dialogue: 0,1:02:03.04,1:02:03.05,Default,,0,0,0,,last";

TEST(AssSpans, FindTheTextFieldOfEachDialogueLine) {
    const std::string text = kScript;
    const CueReading reading = read_ass_spans(text);
    ASSERT_EQ(reading.cues.size(), 3u);
    // Text is the last field, so the commas within it, here in \pos(1,2) and after Hi, do not end
    // it.
    EXPECT_EQ(span_text(text, reading.cues[0]), "{\\pos(1,2)}Hi, there\\Nyou");
    EXPECT_EQ(span_text(text, reading.cues[1]), "");  // one field short: an empty text at the end
    EXPECT_EQ(span_text(text, reading.cues[2]), "last");
    EXPECT_EQ(reading.cues[0].number, "1");
    EXPECT_EQ(reading.cues[1].number, "2");
    EXPECT_EQ(reading.cues[2].number, "4");  // the third dialogue line has no text field
    EXPECT_EQ(reading.cues[0].start_ms, 1000);
    EXPECT_EQ(reading.cues[0].end_ms, 2500);
    // 1:02:03.04 is 3600000 + 120000 + 3000 + 40, with .04 read as hundredths.
    EXPECT_EQ(reading.cues[2].start_ms, 3723040);
    EXPECT_EQ(reading.cues[0].line, 10u);
    // The line without a text field is reported in a note by its place in the file, and the read
    // goes on to the next one.
    ASSERT_EQ(reading.notes.size(), 1u);
    EXPECT_NE(reading.notes[0].find("line 13"), std::string::npos) << reading.notes[0];
}

TEST(AssSpans, ByteOrderMarkBeforeTheEventsHeader) {
    const std::string text =
        "\xEF\xBB\xBF[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,x\n";
    // A mark taken as part of the first line would hide the header, and with it the whole section.
    const CueReading reading = read_ass_spans(text);
    ASSERT_EQ(reading.cues.size(), 1u);
    EXPECT_EQ(span_text(text, reading.cues[0]), "x");
}

TEST(SubRipSpans, TextWithoutATimeLineIsNoSubtitle) {
    for (const std::string text : {"intro\n\n7\nno time line\n", "{\"a\": \"b\"}\n", ""}) {
        const CueReading reading = read_subrip_spans(text);
        EXPECT_FALSE(reading.is_subtitle) << text;
        EXPECT_TRUE(reading.cues.empty()) << text;
    }
}

// Here Text is the third of four fields, so the span stops at the comma before "fade" and
// ends_at_comma is set. The second Dialogue line has only two fields and leaves a note instead of
// a cue.
TEST(AssSpans, TheTextFieldByItsPlaceInTheFormatLine) {
    const std::string text = "[Events]\nFormat: Start, End, Text, Effect\n"
                             "Dialogue: 0:00:01.00,0:00:02.00,Hi there,fade\n"
                             "Dialogue: 0:00:03.00,0:00:04.00\n";
    const CueReading reading = read_ass_spans(text);
    ASSERT_EQ(reading.cues.size(), 1u);
    EXPECT_EQ(span_text(text, reading.cues[0]), "Hi there");
    EXPECT_TRUE(reading.cues[0].ends_at_comma);
    EXPECT_EQ(reading.cues[0].start_ms, 1000);
    EXPECT_EQ(reading.cues[0].end_ms, 2000);
    ASSERT_EQ(reading.notes.size(), 1u);
    EXPECT_NE(reading.notes[0].find("line 4: Dialogue line 2 has no text field"), std::string::npos);
}

TEST(AssSpans, AScriptWithoutEventsIsNoSubtitle) {
    EXPECT_FALSE(read_ass_spans("[Script Info]\nTitle: x\n").is_subtitle);
    // An events section with no dialogue is still a subtitle, just one without cues; is_subtitle
    // and an empty list must be told apart.
    const CueReading reading = read_ass_spans("[Script Info]\n\n[Events]\nFormat: Start, End, Text\n");
    EXPECT_TRUE(reading.is_subtitle);
    EXPECT_TRUE(reading.cues.empty());
}

TEST(AssSpans, NothingOutsideTheEventsSection) {
    const std::string text = "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,before format\n"
                             "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                             "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,inside\n"
                             "[Fonts]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,after\n";
    const CueReading reading = read_ass_spans(text);
    ASSERT_EQ(reading.cues.size(), 1u);
    EXPECT_EQ(span_text(text, reading.cues[0]), "inside");
    // The line before Format gives no cue, as its fields have no names yet, but it still counts as
    // the first Dialogue line.
    EXPECT_EQ(reading.cues[0].number, "2");
}

// A text and its time in milliseconds, or -1 where the text is not a readable time.
struct TimeCase {
    const char* text;
    int64_t ms;
};

TEST(CueTimes, ReadTheShapesFilesUse) {
    // One to three digits of fraction are read, after a comma, a point or a colon; 1:02:03:004
    // gives 3723004. A missing or four-digit fraction, minutes of 60, a letter or a trailing blank
    // gives -1.
    const TimeCase cases[] = {
        {"00:00:01,000", 1000},  {"0:00:01.5", 1500},
        {"0:00:01.50", 1500},    {"1:02:03:004", 3723004},
        {"00:01:02,500", 62500}, {"00:60:00,000", -1},
        {"00:00:01", -1},        {"00:00:01,0000", -1},
        {"a:00:01,000", -1},     {"", -1},
        {"00:00:01,000 ", -1},
    };
    for (const TimeCase& each : cases) {
        EXPECT_EQ(time_text_ms(each.text), each.ms) << each.text;
    }
}

struct MarkupCase {
    Markup markup;
    const char* text;
    std::vector<std::string> pieces;  // markup pieces in brackets
};

// Writes the split as plain strings, so that a case can state both the bytes and the kind of each
// piece. The case texts hold no square brackets of their own, which would be mistaken for the
// marking.
std::vector<std::string> pieces_of(std::string_view text, Markup markup) {
    std::vector<std::string> pieces;
    for (const TextPiece& piece : split_markup(text, markup)) {
        std::string bytes(text.substr(piece.begin, piece.end - piece.begin));
        pieces.push_back(piece.markup ? "[" + bytes + "]" : bytes);
    }
    return pieces;
}

TEST(Markup, SplitsTextFromMarkup) {
    // Adjacent ASS blocks merge into one piece, and a brace that never closes stays text, as does
    // the backslash after it. In SubRip a brace block counts only when it opens with a backslash,
    // and a tag may not start with a blank or run over a line end.
    const MarkupCase cases[] = {
        {Markup::ass,
         "{\\pos(10,20)\\blur2}Hi\\Nthere\\hyou",
         {"[{\\pos(10,20)\\blur2}]", "Hi", "[\\N]", "there", "[\\h]", "you"}},
        {Markup::ass, "a{b}{c}d\\n", {"a", "[{b}{c}]", "d", "[\\n]"}},
        {Markup::ass, "open { brace\\x", {"open { brace\\x"}},
        {Markup::ass, "", {}},
        {Markup::subrip,
         "<font color=\"red\">Hi</font> {\\an8}x",
         {"[<font color=\"red\">]", "Hi", "[</font>]", " ", "[{\\an8}]", "x"}},
        {Markup::subrip, "a < b > c, 1<2, <i unclosed", {"a < b > c, 1<2, <i unclosed"}},
        {Markup::subrip, "{no slash} <i>x\n</i>", {"{no slash} ", "[<i>]", "x\n", "[</i>]"}},
        {Markup::subrip, "<i\n>", {"<i\n>"}},
        {Markup::none, "<i>{\\an8}", {"<i>{\\an8}"}},
    };
    for (const MarkupCase& each : cases) {
        EXPECT_EQ(pieces_of(each.text, each.markup), each.pieces) << each.text;
    }
}

}  // namespace
