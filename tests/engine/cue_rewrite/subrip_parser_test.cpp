// The SubRip parser's cue list, and the field helpers split and timeMSec.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/subrip.h"
#include "formats/split.h"
#include "test_support.h"

namespace {

// Checks how SubRip text becomes a list of cues, and how two small helpers cut fields and read
// clock values. The helpers are tested from value-parameterized tables, while most parser cases
// are vectors looped over inside one fixture test. The fixture writes each content to a file, lets
// the factory choose a parser and copies its items into plain Cue values that can be compared as a
// whole. The remaining tests create the parser directly to look at millisecond times, at who owns
// the cues before and after they are taken, and at files that cannot be read.
struct SplitCase {
    std::string text;
    char delim;
    std::vector<std::string> expected;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, AppendsGetlineFields) {
    const SplitCase& c = GetParam();
    // The vector starts with one element to show that split appends to what is there and does not
    // clear it.
    std::vector<std::string> fields = {"kept"};
    std::vector<std::string>& returned = split(c.text, c.delim, fields);
    // Addresses are compared, not contents: split must hand back the caller's own vector so that
    // calls can be chained, not a copy.
    EXPECT_EQ(&returned, &fields);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(fields, expected);
}

// The rows follow std::getline: a delimiter at the very end opens no further field, while a
// leading or doubled one yields an empty field. So "a b " gives two fields, but "a  b" gives
// three.
INSTANTIATE_TEST_SUITE_P(Table, SplitTest,
                         ::testing::Values(SplitCase{"", ' ', {}}, SplitCase{"a b", ' ', {"a", "b"}},
                                           SplitCase{"a  b", ' ', {"a", "", "b"}}, SplitCase{"a b ", ' ', {"a", "b"}},
                                           SplitCase{" a", ' ', {"", "a"}}, SplitCase{" ", ' ', {""}},
                                           SplitCase{"01,500", ',', {"01", "500"}}));

struct TimeCase {
    std::string text;
    // Signed, because a minus sign on the hours carries through: "-01:00:00,000" is -3600000.
    int64_t expected;
};

class TimeMSecTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeMSecTest, ReadsClockText) { EXPECT_EQ(timeMSec(GetParam().text), GetParam().expected) << GetParam().text; }

// The digits after the comma are a plain count of milliseconds, not a decimal fraction: "0:0:1,5"
// is 1 * 1000 + 5 = 1005. A dot does not separate them, so "00:00:01.500" reads its seconds as 1,
// finds no millisecond field and gives 1000.
INSTANTIATE_TEST_SUITE_P(Table, TimeMSecTest,
                         ::testing::Values(TimeCase{"00:01:02,500", 62500}, TimeCase{"01:00:00,000", 3600000},
                                           TimeCase{"10:20:30,040", 37230040}, TimeCase{"0:0:1,5", 1005},
                                           // Missing or malformed fields read as 0 and never crash.
                                           TimeCase{"", 0}, TimeCase{"-->", 0}, TimeCase{"00:01", 60000},
                                           TimeCase{"00:00:01.500", 1000}, TimeCase{"00:00:02", 2000},
                                           TimeCase{"xx:01:00,000", 60000}, TimeCase{"-01:00:00,000", -3600000}));

struct ParseCase {
    // Printed when a comparison fails, since one test runs through all the cases.
    std::string name;
    std::string content;
    std::vector<Cue> expected;
};

class SubRipParserTest : public WorkDirTest {
protected:
    // Goes through a real file and the factory, so the choice of parser is tested along with the
    // parsing. The mark is asked for before getSubtitles is called, so the flag has to be right by
    // then.
    std::vector<Cue> parse(const std::string& content, bool* byte_order_mark = nullptr) {
        write_file("input.srt", content);
        SubtitleParserFactory factory("input.srt");
        // getParser returns a raw pointer; the unique_ptr takes it over and deletes the parser
        // when this function returns.
        std::unique_ptr<SubtitleParser> parser(factory.getParser());
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns one.
        EXPECT_NE(dynamic_cast<SubRipParser*>(parser.get()), nullptr);
        if (byte_order_mark != nullptr) {
            *byte_order_mark = parser->had_byte_order_mark();
        }
        std::vector<Cue> cues;
        // The items belong to the parser, which dies at the end of this function, so their values
        // are copied out.
        for (const SubtitleItem* item : parser->getSubtitles()) {
            cues.push_back({item->getSubNo(), item->getStartTimeString(), item->getEndTimeString(), item->getText()});
        }
        return cues;
    }
};

const std::string kT1 = "00:00:01,000 --> 00:00:02,000";
const std::string kT2 = "00:00:03,000 --> 00:00:04,000";

TEST_F(SubRipParserTest, BuildsCueList) {
    // Where no number line stands before a time line, the number counts on from the previous cue:
    // after cue 1, "x1" is text of that cue and the time line below it starts cue 2. Text lines
    // are joined by one blank and keep their own, which is why "B" and " -3z" give two blanks in a
    // row.
    const std::vector<ParseCase> cases = {
        {"lines joined by a blank",
         "1\n" + kT1 + "\nHello\nworld",
         {{1, "00:00:01,000", "00:00:02,000", "Hello world"}}},
        {"two cues",
         "1\n" + kT1 + "\nA\n\n2\n" + kT2 + "\nB",
         {{1, "00:00:01,000", "00:00:02,000", "A"}, {2, "00:00:03,000", "00:00:04,000", "B"}}},
        {"last cue before a final line feed is taken",
         "1\n" + kT1 + "\nHello\nworld\n",
         {{1, "00:00:01,000", "00:00:02,000", "Hello world"}}},
        {"last cue before a final empty line is taken",
         "1\n" + kT1 + "\nHello\n\n",
         {{1, "00:00:01,000", "00:00:02,000", "Hello"}}},
        {"carriage returns removed",
         "1\r\n" + kT1 + "\r\nA\r\n\r\n2\r\n" + kT2 + "\r\nB",
         {{1, "00:00:01,000", "00:00:02,000", "A"}, {2, "00:00:03,000", "00:00:04,000", "B"}}},
        {"a lone carriage return ends a line", "1\n" + kT1 + "\nA\rB", {{1, "00:00:01,000", "00:00:02,000", "A B"}}},
        {"number read like atoi",
         "007\n" + kT1 + "\nA\n\n +12\t\n" + kT2 + "\nB\n\n-3\n" + kT2 + "\nC",
         {{7, "00:00:01,000", "00:00:02,000", "A"},
          {12, "00:00:03,000", "00:00:04,000", "B"},
          {-3, "00:00:03,000", "00:00:04,000", "C"}}},
        {"a line that is not only a number is text",
         "1\n" + kT1 + "\nA\n\nx1\n" + kT2 + "\nB\n\n -3z\n" + kT2 + "\nC",
         {{1, "00:00:01,000", "00:00:02,000", "A x1"},
          {2, "00:00:03,000", "00:00:04,000", "B  -3z"},
          {3, "00:00:03,000", "00:00:04,000", "C"}}},
        {"coordinates after the end time dropped",
         "1\n" + kT1 + " X1:100 X2:200 Y1:1 Y2:2\nA",
         {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"blanks around the arrow",
         "1\n00:00:01,000  -->  00:00:02,000\nA",
         {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"short time lines read missing fields as empty",
         "1\n00:00:01,000 -->\nA\n\n2\n-->\nB",
         {{1, "00:00:01,000", "", "A"}, {2, "", "", "B"}}},
        {"every line holding an arrow starts a cue",
         "1\n" + kT1 + "\nx --> y\nA",
         {{1, "00:00:01,000", "00:00:02,000", ""}, {2, "x", "y", "A"}}},
        {"cue without time line keeps the previous times",
         "1\n" + kT1 + "\nA\n\n2\nB",
         {{1, "00:00:01,000", "00:00:02,000", "A"}, {2, "00:00:01,000", "00:00:02,000", "B"}}},
        {"style tags stay in the text",
         "1\n" + kT1 + "\n<i>Hi</i>",
         {{1, "00:00:01,000", "00:00:02,000", "<i>Hi</i>"}}},
        {"number as last line adds no cue", "1\n" + kT1 + "\nA\n\n2", {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"empty file", "", {}},
    };
    for (const ParseCase& c : cases) {
        // Each call overwrites the same input.srt, so no case depends on the one before it.
        EXPECT_EQ(parse(c.content), c.expected) << c.name;
    }
}

// Runs of empty lines, and lines holding only a carriage return, end at most
// one cue; a number and time line followed by an empty line is a cue.
TEST_F(SubRipParserTest, AddsNoPhantomCues) {
    // A number and a time line are enough to make a cue, even with no text. An empty line only
    // closes a cue that is open, so further empty lines, or a carriage return left at the end,
    // have nothing to add.
    const std::vector<ParseCase> cases = {
        {"two empty lines between cues",
         "1\n" + kT1 + "\nA\n\n\n2\n" + kT2 + "\nB",
         {{1, "00:00:01,000", "00:00:02,000", "A"}, {2, "00:00:03,000", "00:00:04,000", "B"}}},
        {"empty lines before the first cue", "\n\n1\n" + kT1 + "\nA", {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"trailing lone carriage return", "1\r\n" + kT1 + "\r\nA\r\n\r", {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"trailing carriage-return lines",
         "1\r\n" + kT1 + "\r\nA\r\n\r\n\r\n\r",
         {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"leading carriage-return line", "\r\n1\r\n" + kT1 + "\r\nA", {{1, "00:00:01,000", "00:00:02,000", "A"}}},
        {"cue with empty text",
         "1\n" + kT1 + "\n\n2\n" + kT2 + "\nB",
         {{1, "00:00:01,000", "00:00:02,000", ""}, {2, "00:00:03,000", "00:00:04,000", "B"}}},
        {"empty-text cue at end of file", "1\n" + kT1, {{1, "00:00:01,000", "00:00:02,000", ""}}},
        {"only empty lines", "\n\n\r\n", {}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parse(c.content), c.expected) << c.name;
    }
}

TEST_F(SubRipParserTest, SkipsLeadingByteOrderMark) {
    bool mark = false;
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows;
    // written together, the "1" would become part of the escape. The same holds for the "A"
    // further down.
    EXPECT_EQ(parse("\xEF\xBB\xBF"
                    "1\n" +
                        kT1 + "\nA",
                    &mark),
              (std::vector<Cue>{{1, "00:00:01,000", "00:00:02,000", "A"}}));
    EXPECT_TRUE(mark);

    // The line is empty once the mark is removed, so it must neither start a cue nor leave the
    // mark's bytes in a text.
    EXPECT_EQ(parse("\xEF\xBB\xBF\n1\n" + kT1 + "\nA", &mark),
              (std::vector<Cue>{{1, "00:00:01,000", "00:00:02,000", "A"}}));
    EXPECT_TRUE(mark);

    // Only at the very start of the file.
    EXPECT_EQ(parse("1\n" + kT1 +
                        "\n\xEF\xBB\xBF"
                        "A",
                    &mark),
              (std::vector<Cue>{{1, "00:00:01,000", "00:00:02,000",
                                 "\xEF\xBB\xBF"
                                 "A"}}));
    // The variable was still true from the call before, so this also shows that the flag is
    // reported anew for each file.
    EXPECT_FALSE(mark);
}

TEST_F(SubRipParserTest, CuesCarryMillisecondTimes) {
    write_file("input.srt", "1\n00:01:02,500 --> 01:00:00,001\nHi");
    SubRipParser parser("input.srt");
    std::vector<SubtitleItem*> cues = parser.getSubtitles();
    // Stops the test here if the count is wrong, as the lines below index the vector.
    ASSERT_EQ(cues.size(), 1u);
    // 1 * 60000 + 2 * 1000 + 500 = 62500.
    EXPECT_EQ(cues[0]->getStartTime(), 62500);
    EXPECT_EQ(cues[0]->getEndTime(), 3600001);
    // getSubtitles hands out the same cues every time.
    EXPECT_EQ(parser.getSubtitles(), cues);
}

TEST_F(SubRipParserTest, TakenCuesBelongToTheCaller) {
    write_file("input.srt", "1\n" + kT1 + "\nA\n\n2\n" + kT2 + "\nB");
    // Declared outside the inner block so that the cues outlive the parser that made them.
    std::vector<std::unique_ptr<SubtitleItem>> taken;
    {
        SubRipParser parser("input.srt");
        // The raw pointers are noted before the cues are taken, to prove below that the same
        // objects change owner and are not copied.
        std::vector<SubtitleItem*> handed_out = parser.getSubtitles();
        taken = parser.take_subtitles();
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].get(), handed_out[0]);
        EXPECT_EQ(taken[1].get(), handed_out[1]);
        // Taking empties the parser, so a second take gives nothing and no cue can end up with two
        // owners.
        EXPECT_TRUE(parser.getSubtitles().empty());
        EXPECT_TRUE(parser.take_subtitles().empty());
    }
    // The parser is gone and deleted none of them (a sanitizer build would
    // report a double delete or a use after free here).
    EXPECT_EQ(taken[0]->getText(), "A");
    EXPECT_EQ(taken[1]->getText(), "B");
    // Each cue is its own object: destroying the first must leave the second readable.
    taken[0].reset();
    EXPECT_EQ(taken[1]->getSubNo(), 2);
}

// A file that cannot be opened behaves like one without cues: the constructor does not throw, and
// the caller sees only an empty list.
TEST_F(SubRipParserTest, MissingFileGivesNoCues) {
    SubRipParser parser("missing.srt");
    EXPECT_TRUE(parser.getSubtitles().empty());
    SubRipParser unnamed("");
    EXPECT_TRUE(unnamed.getSubtitles().empty());
}

}  // namespace
