// The WebVTT cue reader: the cues and notes it reads from each kind of block,
// time form, line end and malformation, and the timings line on its own.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/webvtt/webvtt_cues.h"
#include "formats/webvtt/webvtt_timings.h"
#include "test_support.h"

namespace {

// One read cue as a test expects it: identifier, times, and the bytes its
// span covers.
struct VttCue {
    // Held as text because a WebVTT identifier can be any line, such as "intro - part 2"; it is
    // empty when the cue has none.
    std::string number;
    int64_t start_ms;
    int64_t end_ms;
    std::string text;
    bool operator==(const VttCue& other) const {
        return number == other.number && start_ms == other.start_ms && end_ms == other.end_ms && text == other.text;
    }
};

// GoogleTest finds this operator through the namespace of VttCue and uses it to print cues when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const VttCue& cue) {
    return out << "{'" << cue.number << "', " << cue.start_ms << ", " << cue.end_ms << ", '" << cue.text << "'}";
}

std::vector<VttCue> cues_of(const std::string& text, const CueReading& reading) {
    std::vector<VttCue> cues;
    for (const CueSpan& span : reading.cues) {
        cues.push_back({span.number, span.start_ms, span.end_ms, text.substr(span.begin, span.end - span.begin)});
    }
    return cues;
}

struct ReadCase {
    std::string name;
    std::string text;
    std::vector<VttCue> cues;
    std::vector<std::string> notes;
};

// Notes are compared as a whole list, in order. A case with empty notes therefore demands a silent
// read, and an extra note fails it just as a missing one does.
void expect_reads(const ReadCase& c) {
    SCOPED_TRACE(c.name);
    CueReading reading = read_webvtt_cues(c.text);
    EXPECT_EQ(cues_of(c.text, reading), c.cues);
    EXPECT_EQ(reading.notes, c.notes);
}

TEST(WebVttCues, BlockKinds) {
    // All of these are well formed, so none expects a note. An arrow inside a NOTE block does not
    // start a cue, whether it stands on the first line or a later one. Settings may follow the end
    // time without a blank, and "STYLE " with a trailing blank still opens a style block. Just a
    // truly empty line separates blocks: a line of two spaces stays within the cue text.
    const std::vector<ReadCase> cases = {
        {"header and cues",
         "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\nHello\n\n00:00:03.000 --> 00:00:04.000\nTwo\nlines\n",
         {{"", 1000, 2500, "Hello"}, {"", 3000, 4000, "Two\nlines"}},
         {}},
        {"header text and metadata lines",
         "WEBVTT - Episode 1\nKind: captions\nLanguage: en\n\n00:01.000 --> 00:02.000\nHi\n",
         {{"", 1000, 2000, "Hi"}},
         {}},
        {"header line followed by a tab", "WEBVTT\tx\n\n00:01.000 --> 00:02.000\nHi", {{"", 1000, 2000, "Hi"}}, {}},
        {"identifiers",
         "WEBVTT\n\n1\n00:01.000 --> 00:02.000\nOne\n\nintro - part 2\n00:03.000 --> 00:04.000\nTwo\n",
         {{"1", 1000, 2000, "One"}, {"intro - part 2", 3000, 4000, "Two"}},
         {}},
        {"comments",
         "WEBVTT\n\nNOTE one line\n\nNOTE\nseveral\nlines, even a --> b\n\n00:01.000 --> 00:02.000\nHi\n\nNOTE\tend\n",
         {{"", 1000, 2000, "Hi"}},
         {}},
        {"a comment's first line with an arrow",
         "WEBVTT\n\nNOTE a --> b\nc\n\n00:01.000 --> 00:02.000\nHi\n",
         {{"", 1000, 2000, "Hi"}},
         {}},
        {"style and region blocks",
         "WEBVTT\n\nREGION\nid:fred\nwidth:40%\n\nSTYLE\n::cue {\n  color: red;\n}\n\n"
         "00:01.000 --> 00:02.000 region:fred\nHi\n\nSTYLE \n::cue(b) {}\n",
         {{"", 1000, 2000, "Hi"}},
         {}},
        {"cue settings",
         "WEBVTT\n\n00:01.000 --> 00:02.000 align:start position:10% line:0\nA\n\n"
         "00:03.000 --> 00:04.000\tvertical:rl\nB\n\n00:05.000-->00:06.000size:50%\nC\n",
         {{"", 1000, 2000, "A"}, {"", 3000, 4000, "B"}, {"", 5000, 6000, "C"}},
         {}},
        {"markup stays in the text",
         "WEBVTT\n\n00:01.000 --> 00:02.000\n<v Bob>Hi &amp; <i>bye</i>\n",
         {{"", 1000, 2000, "<v Bob>Hi &amp; <i>bye</i>"}},
         {}},
        {"a line of blanks is cue text",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n  \nB\n\n00:03.000 --> 00:04.000\nC",
         {{"", 1000, 2000, "A\n  \nB"}, {"", 3000, 4000, "C"}},
         {}},
        {"several empty lines between blocks",
         "WEBVTT\n\n\n\n00:01.000 --> 00:02.000\nA\n\n\n\n",
         {{"", 1000, 2000, "A"}},
         {}},
        {"header only", "WEBVTT\n", {}, {}},
        {"header without line end", "WEBVTT", {}, {}},
    };
    for (const ReadCase& c : cases) {
        expect_reads(c);
    }
}

TEST(WebVttCues, TimeForms) {
    // Times are turned into milliseconds: 01:02:03.004 is 3600000 + 120000 + 3000 + 4 = 3723004.
    // An end before its start is passed on as read. 1000 hours and 1 ms is 3600000001, more than a
    // signed 32-bit integer holds, hence the 64-bit fields.
    const std::vector<ReadCase> cases = {
        {"hours, minutes, seconds", "WEBVTT\n\n01:02:03.004 --> 10:00:00.999\nA", {{"", 3723004, 36000999, "A"}}, {}},
        {"minutes and seconds", "WEBVTT\n\n59:59.999 --> 00:00.000\nA", {{"", 3599999, 0, "A"}}, {}},
        {"mixed forms", "WEBVTT\n\n00:59.000 --> 00:01:00.000\nA", {{"", 59000, 60000, "A"}}, {}},
        {"one-digit hours", "WEBVTT\n\n1:00:00.000 --> 2:00:00.000\nA", {{"", 3600000, 7200000, "A"}}, {}},
        {"many-digit hours", "WEBVTT\n\n100:00:00.000 --> 1000:00:00.001\nA", {{"", 360000000, 3600000001, "A"}}, {}},
        {"blanks around", "WEBVTT\n\n \t00:01.000 \t-->\t 00:02.000 \nA", {{"", 1000, 2000, "A"}}, {}},
    };
    for (const ReadCase& c : cases) {
        expect_reads(c);
    }
}

TEST(WebVttCues, SpansCoverTheTextLinesWhateverTheLineEnds) {
    // The same file is built with each kind of line end. The expected text contains `end` itself,
    // because a span covers the raw bytes and line ends inside a cue are not normalised.
    for (std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        std::string text = "WEBVTT" + end + end + "a" + end + "00:01.000 --> 00:02.000" + end + "One" + end + "Two" +
                           end + end + "00:03.000 --> 00:04.000" + end + "Three" + end;
        CueReading reading = read_webvtt_cues(text);
        ASSERT_EQ(reading.cues.size(), 2u);
        EXPECT_EQ(cues_of(text, reading),
                  (std::vector<VttCue>{{"a", 1000, 2000, "One" + end + "Two"}, {"", 3000, 4000, "Three"}}));
        // The line end that closes the last text line lies outside the span, so a rewritten text
        // can replace the span without touching it.
        EXPECT_EQ(reading.cues[1].end, text.size() - end.size());
        EXPECT_TRUE(reading.notes.empty());
    }
    // Mixed line ends, the last line without one.
    std::string text = "WEBVTT\r\n\r00:01.000 --> 00:02.000\nOne\r\nTwo\rThree";
    // The CRLF ends the header line and the lone CR after it is the empty line, so the cue stands
    // in a block of its own.
    CueReading reading = read_webvtt_cues(text);
    EXPECT_EQ(cues_of(text, reading), (std::vector<VttCue>{{"", 1000, 2000, "One\r\nTwo\rThree"}}));
    // With no closing line end the span runs to the end of the data.
    EXPECT_EQ(reading.cues[0].end, text.size());
}

TEST(WebVttCues, ByteOrderMarkIsOutsideEverySpan) {
    std::string text = "\xEF\xBB\xBFWEBVTT\n\n00:01.000 --> 00:02.000\nHi\n";
    CueReading reading = read_webvtt_cues(text);
    EXPECT_EQ(cues_of(text, reading), (std::vector<VttCue>{{"", 1000, 2000, "Hi"}}));
    // Offsets include the three bytes of the mark: "Hi" begins at 3 + 8 + 24 = 35. An offset into
    // the text after the mark would be 32 and would cut the wrong bytes.
    EXPECT_EQ(reading.cues[0].begin, text.find("Hi"));
    EXPECT_TRUE(reading.notes.empty());
    // Without a header the mark is still skipped, and the cue's first line
    // is line 1.
    std::string bare = "\xEF\xBB\xBF"
                       "00:01.000 --> 00:02.000\nHi";
    reading = read_webvtt_cues(bare);
    EXPECT_EQ(cues_of(bare, reading), (std::vector<VttCue>{{"", 1000, 2000, "Hi"}}));
    EXPECT_EQ(reading.notes, (std::vector<std::string>{"line 1: no WEBVTT header"}));
}

TEST(WebVttCues, CueWithoutTextHasAnEmptySpanAfterItsTimings) {
    std::string text = "WEBVTT\n\n00:01.000 --> 00:02.000\n\n00:03.000 --> 00:04.000\nB\n\n00:05.000 --> 00:06.000";
    CueReading reading = read_webvtt_cues(text);
    ASSERT_EQ(reading.cues.size(), 3u);
    // The match starts at the line end of the first timings line, at offset 31; adding 1 steps
    // past it to 32, the start of the empty line. The empty span sits there.
    size_t after_first = text.find("\n\n00:03") + 1;
    EXPECT_EQ(reading.cues[0].begin, after_first);
    EXPECT_EQ(reading.cues[0].end, after_first);
    EXPECT_EQ(reading.cues[1].end - reading.cues[1].begin, 1u);
    // The last timings line has no line end, so the only place left for the empty span is the end
    // of the data.
    EXPECT_EQ(reading.cues[2].begin, text.size());
    EXPECT_EQ(reading.cues[2].end, text.size());
    // Each cue's line is its timings line.
    EXPECT_EQ(reading.cues[0].line, 3u);
    EXPECT_EQ(reading.cues[1].line, 5u);
    EXPECT_EQ(reading.cues[2].line, 8u);
}

// Departures from the format that the reader tolerates: the cues are still delivered, and most
// cases also expect notes that name the line concerned.
TEST(WebVttCues, LenientReadingsLeaveNotes) {
    // A timings line ends the cue before it even without an empty line, so a cue followed at once
    // by another gets an empty text. A single line ahead of the timings is taken as the
    // identifier, even "NOTE x", and leaves no note. With two lines ahead, neither names the cue:
    // they form a skipped block, or a comment if the first is NOTE. The header is case-sensitive,
    // so "webvtt" counts both as a missing header and as a block that is no cue.
    const std::vector<ReadCase> cases = {
        {"no header",
         "00:01.000 --> 00:02.000\nHi\n\n2\n00:03.000 --> 00:04.000\nYo\n",
         {{"", 1000, 2000, "Hi"}, {"2", 3000, 4000, "Yo"}},
         {"line 1: no WEBVTT header"}},
        {"no header, its lines a block of their own",
         "Kind: captions\nLanguage: en\n\n00:01.000 --> 00:02.000\nHi",
         {{"", 1000, 2000, "Hi"}},
         {"line 1: no WEBVTT header", "line 1: skipped a block that is no cue"}},
        {"a lowercase header",
         "webvtt\n\n00:01.000 --> 00:02.000\nHi",
         {{"", 1000, 2000, "Hi"}},
         {"line 1: no WEBVTT header", "line 1: skipped a block that is no cue"}},
        {"no empty line after the header",
         "WEBVTT\nKind: captions\n00:01.000 --> 00:02.000\nHi",
         {{"", 1000, 2000, "Hi"}},
         {"line 3: no empty line before this cue"}},
        {"no empty line between cues",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n00:03.000 --> 00:04.000\nB\n00:05.000 --> 00:06.000\n"
         "00:07.000 --> 00:08.000\nD",
         {{"", 1000, 2000, "A"}, {"", 3000, 4000, "B"}, {"", 5000, 6000, ""}, {"", 7000, 8000, "D"}},
         {"line 5: no empty line before this cue", "line 7: no empty line before this cue",
          "line 8: no empty line before this cue"}},
        {"no empty line after a comment",
         "WEBVTT\n\nNOTE\nx\n00:01.000 --> 00:02.000\nHi",
         {{"", 1000, 2000, "Hi"}},
         {"line 5: no empty line before this cue"}},
        {"a one-line comment before timings names the cue",
         "WEBVTT\n\nNOTE x\n00:01.000 --> 00:02.000\nHi",
         {{"NOTE x", 1000, 2000, "Hi"}},
         {}},
        {"an identifier of a cue cut off",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\nfirst\nsecond\nthird\n\nlone\n\n00:03.000 --> 00:04.000\nB",
         {{"", 1000, 2000, "A"}, {"", 3000, 4000, "B"}},
         {"line 6: skipped a block that is no cue", "line 10: skipped a block that is no cue"}},
        {"two lines before timings",
         "WEBVTT\n\nfirst\nsecond\n00:01.000 --> 00:02.000\nHi",
         {{"", 1000, 2000, "Hi"}},
         {"line 3: skipped a block that is no cue", "line 5: no empty line before this cue"}},
        {"style and region after a cue are skipped silently",
         "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\nSTYLE\n::cue {}\n\nREGION\nid:r\n",
         {{"", 1000, 2000, "A"}},
         {}},
    };
    for (const ReadCase& c : cases) {
        expect_reads(c);
    }
}

TEST(WebVttCues, BlocksWithUnreadableTimingsAreNoCues) {
    struct BlockCase {
        std::string name;
        std::string text;
        size_t line;  // of the unreadable timings
        size_t cues;  // read around the block
    };
    // A line with an arrow that does not parse as timings costs its own block but not the file:
    // blocks after it are still read. The arrow counts in the header, in a style block and in a
    // skipped block too, in contrast to NOTE blocks, which may contain it silently. Minutes and
    // seconds take two digits up to 59 and milliseconds exactly three, after a point and not a
    // comma.
    const std::vector<BlockCase> cases = {
        {"SubRip times", "WEBVTT\n\n1\n00:00:01,000 --> 00:00:02,000\nHi\n", 4, 0},
        {"minutes past 59", "WEBVTT\n\n00:60:00.000 --> 01:00:00.000\nHi", 3, 0},
        {"seconds past 59", "WEBVTT\n\n00:00.000 --> 00:60.000\nHi", 3, 0},
        {"three-digit minutes alone", "WEBVTT\n\n100:00.000 --> 101:00.000\nHi", 3, 0},
        {"one-digit seconds", "WEBVTT\n\n00:0.000 --> 00:01.000\nHi", 3, 0},
        {"two-digit milliseconds", "WEBVTT\n\n00:00.00 --> 00:01.000\nHi", 3, 0},
        {"four-digit milliseconds", "WEBVTT\n\n00:00.000 --> 00:01.0000\nHi", 3, 0},
        {"no end time", "WEBVTT\n\n00:00.000 -->\nHi", 3, 0},
        {"a broken arrow", "WEBVTT\n\n00:00.000 -> 00:01.000 -->\nHi", 3, 0},
        {"hours past the range", "WEBVTT\n\n99999999999999999999:00:00.000 --> 00:01.000\nHi", 3, 0},
        {"hours and minutes without milliseconds",
         "WEBVTT\n\n00:01:39 --> 00:01:40.000\nHi\n\n00:02.000 --> 00:03.000\nB", 3, 1},
        {"no times", "WEBVTT\n\nMALFORMEDCUE -->\nHi\n\n00:02.000 --> 00:03.000\nB", 3, 1},
        {"an arrow in a cue text", "WEBVTT\n\n00:01.000 --> 00:02.000\nA\nx --> y\n", 5, 1},
        {"an arrow in the header", "WEBVTT\nKind: a --> b\n\n00:01.000 --> 00:02.000\nA", 2, 1},
        {"an arrow in a style block", "WEBVTT\n\nSTYLE\n/* --> */\n", 4, 0},
        {"an arrow in a skipped block", "WEBVTT\n\nx\ny\nz --> w\n", 5, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CueReading reading = read_webvtt_cues(c.text);
        EXPECT_EQ(reading.cues.size(), c.cues);
        // A file with the header but no readable cue does not throw; this flag is how the caller
        // learns that there was nothing to read.
        EXPECT_EQ(reading.is_subtitle, c.cues > 0);
        const std::string note =
            "line " + std::to_string(c.line) +
            ": cue timings not readable (times are HH:MM:SS.mmm or MM:SS.mmm); block left as it is";
        // Searches for the note instead of comparing the list, since a case may leave other notes
        // as well.
        EXPECT_NE(std::find(reading.notes.begin(), reading.notes.end(), note), reading.notes.end());
    }
    // The cue before an unreadable timings line ends there.
    const std::string text = "WEBVTT\n\n00:01.000 --> 00:02.000\nA\nx --> y\nz\n";
    const CueReading reading = read_webvtt_cues(text);
    // Neither the arrow line nor the "z" after it belongs to the cue, so a rewrite of its text
    // leaves both alone.
    EXPECT_EQ(text.substr(reading.cues[0].begin, reading.cues[0].end - reading.cues[0].begin), "A");
}

TEST(WebVttCues, UnreadableFilesNameTheLine) {
    struct ErrorCase {
        std::string name;
        std::string text;
        std::string message;
    };
    // The error needs both conditions, no header and no cue. The SubRip file meets them because
    // its times with commas are not readable; "WEBVTTX" does because the header word must be
    // followed by a blank, a tab or a line end, or end the data.
    const std::string not_webvtt = "line 1: no WEBVTT header and no cue: not a WebVTT file";
    const std::vector<ErrorCase> cases = {
        {"a SubRip file", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", not_webvtt},
        {"no header and no cue", "Hello\n\nthere\n", not_webvtt},
        {"an empty file", "", not_webvtt},
        {"only a byte order mark", "\xEF\xBB\xBF", not_webvtt},
        {"a header glued to a word", "WEBVTTX\n", not_webvtt},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read_webvtt_cues(c.text);
            // Reached when nothing was thrown. ADD_FAILURE records this and lets the remaining
            // cases run, where FAIL would leave the test.
            ADD_FAILURE() << "read without error";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(WebVttTimings, ReadsOnlyWellFormedLines) {
    struct TimingCase {
        std::string line;
        bool reads;
        // The expected times count just when `reads` is true; the zeros in refused lines are
        // fillers.
        int64_t start_ms;
        int64_t end_ms;
    };
    // Hour 2562047788014 is the last one accepted, as 59:59.999 can still be added to it within 64
    // bits. The next hour leaves 775807 ms of the range, less than the 3599999 ms that may follow,
    // and is refused even with zero minutes. Text after a complete end time is not the parser's
    // concern, so "00:02.000.5" reads as 2000, while text before the start time, as in
    // "x00:01.000", makes the line unreadable.
    const std::vector<TimingCase> cases = {
        {"00:00:01.000 --> 00:00:02.000", true, 1000, 2000},
        {"00:01.000 --> 00:02.000 align:start", true, 1000, 2000},
        {"00:01.000-->00:02.000", true, 1000, 2000},
        {"\f00:01.000\f-->\f00:02.000", true, 1000, 2000},
        {"00:02.000 --> 00:01.000", true, 2000, 1000},  // reads; the order is not the reader's to judge
        {"2562047788014:00:00.000 --> 00:00.000", true, 2562047788014 * 3600000, 0},
        {"2562047788015:00:00.000 --> 00:00.000", false, 0, 0},
        {"00:01.000 --> 00:02.000.5", true, 1000, 2000},
        {"00:01.000 --> 00:02", false, 0, 0},
        {"00:01.000 --> 00:02.", false, 0, 0},
        {"00:01 --> 00:02.000", false, 0, 0},
        {"0:01.000 --> 00:02.000", false, 0, 0},
        {"00:01:02:03.000 --> 00:02.000", false, 0, 0},
        {"00:01.000 <-- 00:02.000", false, 0, 0},
        {"x00:01.000 --> 00:02.000", false, 0, 0},
        {"", false, 0, 0},
        {"-->", false, 0, 0},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.line);
        // No time is negative, so -7 shows whether an output was written. A refused line must
        // leave both untouched, even if its start time had already parsed.
        int64_t start = -7, end = -7;
        EXPECT_EQ(read_webvtt_timings(c.line, start, end), c.reads);
        EXPECT_EQ(start, c.reads ? c.start_ms : -7);
        EXPECT_EQ(end, c.reads ? c.end_ms : -7);
    }
}

// On any mix of lines the reader either names a line in its error, or gives
// spans in file order that lie on line boundaries and hold no empty line.
TEST(WebVttCues, RandomFilesGiveOrderedSpansOrANamedError) {
    // The empty line is listed twice, giving it 2 chances in 15, so that files fall into blocks
    // more often. Readable timings, an arrow without times and times with commas are mixed in to
    // reach cues, notes and errors.
    const std::vector<std::string> kinds = {
        "WEBVTT",
        "",
        "",
        "00:01.000 --> 00:02.000",
        "00:00:03.500 --> 00:00:04.000 line:0",
        "NOTE x",
        "NOTE",
        "STYLE",
        "REGION",
        "1",
        "text",
        "  ",
        "<i>x</i> &amp;",
        "a --> b",
        "00:01,000 --> 00:02,000",
    };
    const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        unsigned lines = static_cast<unsigned>(random() % 12);
        for (unsigned i = 0; i < lines; ++i) {
            text += kinds[random() % kinds.size()];
            // Lines before the last one need a line end to stay apart; the last goes without one
            // about half the time.
            if (i + 1 < lines || random() % 2 == 0) {
                // Line ends are drawn per line, so one file mixes them. A "\r" followed by an
                // empty line with "\n" reads as a single CRLF, which makes the real number of
                // lines smaller than `lines`.
                text += ends[random() % ends.size()];
            }
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        CueReading reading;
        try {
            reading = read_webvtt_cues(text);
        } catch (const std::invalid_argument& error) {
            // rfind with position 0 can match at the very start and nowhere else, which makes this
            // a prefix test.
            EXPECT_EQ(std::string(error.what()).rfind("line ", 0), 0u);
            continue;
        }
        size_t previous_end = 0;
        for (const CueSpan& cue : reading.cues) {
            // Each cue may start no earlier than the one before it ended, which gives file order
            // without overlap. These three checks are ASSERTs because the indexing and substr
            // below rely on valid offsets.
            ASSERT_LE(previous_end, cue.begin);
            ASSERT_LE(cue.begin, cue.end);
            ASSERT_LE(cue.end, text.size());
            // A span starts a line; one with text ends a line, an empty one
            // (no text lines) may also stand at the end of the text.
            auto line_end_at = [&](size_t at) { return at == text.size() || text[at] == '\n' || text[at] == '\r'; };
            bool line_start = cue.begin == 0 || text[cue.begin - 1] == '\n' || text[cue.begin - 1] == '\r';
            EXPECT_TRUE(line_start || (cue.begin == cue.end && cue.end == text.size()));
            EXPECT_TRUE(cue.begin == cue.end || line_end_at(cue.end));
            std::string cue_text = text.substr(cue.begin, cue.end - cue.begin);
            // These four sequences cover the mixed forms too: a CRLF followed by LF contains
            // "\n\n", and a CRLF followed by CR contains "\n\r".
            for (const char* empty_line : {"\n\n", "\r\r", "\r\n\r\n", "\n\r"}) {
                EXPECT_EQ(cue_text.find(empty_line), std::string::npos);
            }
            // A line with an arrow ends the cue whether its times are readable or not, so no arrow
            // can remain in a text.
            EXPECT_EQ(cue_text.find("-->"), std::string::npos);
            EXPECT_GE(cue.start_ms, 0);
            previous_end = cue.end;
        }
    }
}

}  // namespace
