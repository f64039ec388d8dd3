// Dispatch by file ending and the result-name rule.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cue_rewrite.h"
#include "modes/ass_modes.h"
#include "modes/srt_modes.h"
#include "result_name.h"
#include "test_support.h"

namespace {

struct EndsWithCase {
    std::string fullString;
    std::string ending;
    bool expected;
};

class EndsWithTest : public ::testing::TestWithParam<EndsWithCase> {};

TEST_P(EndsWithTest, ComparesTrailingBytesExactly) {
    const EndsWithCase& c = GetParam();
    EXPECT_EQ(endsWith(c.fullString, c.ending), c.expected);
}

// Case counts and nothing is trimmed, so ".SRT" and a trailing space both fail. A string shorter
// than the ending is false, and an empty ending fits every string, the empty one included.
INSTANTIATE_TEST_SUITE_P(Table, EndsWithTest,
                         ::testing::Values(EndsWithCase{"ep01.srt", ".srt", true}, EndsWithCase{".srt", ".srt", true},
                                           EndsWithCase{"EP01.SRT", ".srt", false},
                                           EndsWithCase{"ep01.Ass", ".ass", false}, EndsWithCase{"srt", ".srt", false},
                                           EndsWithCase{"ep01.srt ", ".srt", false},
                                           EndsWithCase{"ep01.srt.ass", ".srt", false}, EndsWithCase{"", ".srt", false},
                                           EndsWithCase{"anything", "", true}, EndsWithCase{"", "", true}));

struct ResultNameCase {
    std::string subfile;
    std::string extension;
    std::string expected;
};

class ResultNameTest : public ::testing::TestWithParam<ResultNameCase> {};

// The tag goes before the whole path, not before the file name, so "subs/ep01.ass" gives a path
// whose first directory is "[Vernified] subs".
TEST_P(ResultNameTest, TagsWholePathAndReplacesFromLastFullStop) {
    const ResultNameCase& c = GetParam();
    EXPECT_EQ(result_name(c.subfile, c.extension), c.expected);
}

// The last full stop is looked for in the whole path: "disc.2/ep01" is cut inside its directory
// name and gives "disc.json". Without a full stop nothing is replaced and no extension is added,
// so "ep01" stays "ep01" after the tag.
INSTANTIATE_TEST_SUITE_P(Table, ResultNameTest,
                         ::testing::Values(ResultNameCase{"ep01.srt", ".srt", "[Vernified] ep01.srt"},
                                           ResultNameCase{"ep01.ass", ".ass", "[Vernified] ep01.ass"},
                                           ResultNameCase{"ep01.srt", ".json", "[Vernified] ep01.json"},
                                           ResultNameCase{"ep01.srt.ass", ".json", "[Vernified] ep01.srt.json"},
                                           ResultNameCase{"subs/ep01.ass", ".json", "[Vernified] subs/ep01.json"},
                                           ResultNameCase{"/data/ep01.srt", ".srt", "[Vernified] /data/ep01.srt"},
                                           ResultNameCase{"disc.2/ep01", ".json", "[Vernified] disc.json"},
                                           ResultNameCase{"ep01", ".json", "[Vernified] ep01"},
                                           ResultNameCase{"", ".json", "[Vernified] "}));

class EntryPointTest : public WorkDirTest {};

// The endings are compared with case, so "EP01.SRT" and "ep01.Ass" count as other endings, as do a
// path without one and the empty path.
TEST_F(EntryPointTest, OtherEndingsGiveEmptyResultAndTouchNothing) {
    const std::vector<std::string> paths = {"EP01.SRT", "ep01.Ass", "ep01.ssa", "ep01.vtt", "ep01", ""};
    for (const std::string& path : paths) {
        // New captures for each path keep one path's output from being blamed on the next.
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        // The word file is missing: it must not even be looked at.
        EXPECT_EQ(cueRewrite(path, "missing.json"), "") << path;
        EXPECT_EQ(overwriteSubs(path, "missing.json"), "") << path;
        EXPECT_EQ(out.text(), "") << path;
        EXPECT_EQ(err.text(), "") << path;
    }
    // Nothing but the scratch directory may be there, and it must be empty: no result and no
    // temporary file was left behind.
    EXPECT_EQ(entries("."), std::vector<std::string>{"scratch"});
    EXPECT_TRUE(entries(scratch_dir()).empty());
}

// Text is the last of ten fields, so nine commas come before it. The Effect field is empty, which
// puts ",," right before "a cat"; the test below searches for that.
const char* const kScript =
    "[Script Info]\nScriptType: v4.00+\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,"
    "2,2,10,10,10,1\n\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,a cat\n";

// Each file's content fits its last ending only, so choosing by the inner ending would hand a
// script to the SubRip path or the reverse.
TEST_F(EntryPointTest, DoubleEndingIsDispatchedByTheLastOne) {
    write_file("words.json", R"({"cat": "dog"})");
    write_file("ep01.srt.ass", kScript);
    write_file("ep01.ass.srt", "1\n00:00:01,000 --> 00:00:02,000\na cat");

    StreamCapture out(std::cout);
    EXPECT_EQ(overwriteSubs("ep01.srt.ass", "words.json"), "[Vernified] ep01.srt.ass");
    EXPECT_NE(read_file("[Vernified] ep01.srt.ass").find(",,a dog\n"), std::string::npos);

    EXPECT_EQ(overwriteSubs("ep01.ass.srt", "words.json"), "[Vernified] ep01.ass.srt");
    EXPECT_EQ(read_file("[Vernified] ep01.ass.srt"), "1\n00:00:01,000 --> 00:00:02,000\na dog");

    // Only the last ending is replaced by ".json". The inner one stays, which keeps the results of
    // "ep01.srt.ass" and "ep01.ass.srt" apart.
    EXPECT_EQ(cueRewrite("ep01.srt.ass", "words.json"), "[Vernified] ep01.srt.json");
    EXPECT_EQ(read_file("[Vernified] ep01.srt.json"), "{\n  \"1\" : \"a dog\"\n}");
    EXPECT_EQ(cueRewrite("ep01.ass.srt", "words.json"), "[Vernified] ep01.ass.json");
    EXPECT_EQ(read_file("[Vernified] ep01.ass.json"), "{\n  \"1\" : \"a dog\"\n}");
}

// Both subtitle files exist and are well formed, so the missing word file is the only thing that
// can fail.
TEST_F(EntryPointTest, FormatPathExceptionsPassThrough) {
    write_file("ep01.srt", "1\n00:00:01,000 --> 00:00:02,000\na cat");
    write_file("ep01.ass", kScript);
    EXPECT_THROW(overwriteSubs("ep01.srt", "missing.json"), std::runtime_error);
    EXPECT_THROW(cueRewrite("ep01.srt", "missing.json"), std::runtime_error);
    EXPECT_THROW(overwriteSubs("ep01.ass", "missing.json"), std::runtime_error);
    // The ASS modify mode reports instead of throwing.
    StreamCapture out(std::cout);
    // The empty result is the same as for an unknown ending; only the line on std::cout tells the
    // two apart.
    EXPECT_EQ(cueRewrite("ep01.ass", "missing.json"), "");
    EXPECT_EQ(out.text(), "Failed to open replacement words file\n");
}

}  // namespace
