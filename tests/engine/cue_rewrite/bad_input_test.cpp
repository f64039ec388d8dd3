// Input that is not what the format paths expect: files that are not regular
// files, text that is not UTF-8, keys that cut characters apart.
#include <sys/stat.h>

#include <functional>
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
#include "text/utf8_check.h"
#include "words/word_list.h"

namespace {

// Each offset names the lead byte of the bad sequence, not the byte where decoding broke off:
// "ab\xC3(" gives 2, although the mismatch only shows at the "(" at 3. Whole characters before it
// count by their bytes, so the cut-off second euro sign starts at 3.
TEST(Utf8Check, FindsTheFirstByteOfTheFirstIllFormedSequence) {
    struct Case {
        std::string bytes;
        size_t offset;
    };
    const size_t valid = std::string::npos;
    const std::vector<Case> cases = {
        {"", valid},
        {"plain ASCII", valid},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", valid},
        {"caf\xE9", 3},                  // cp1252 e acute
        {"ab\xC3", 2},                   // cut off at the end
        {"ab\xC3(", 2},                  // continuation missing
        {"\x80", 0},                     // stray continuation byte
        {"x\xC0\xAF", 1},                // overlong
        {"x\xE0\x80\xAF", 1},            // overlong, three bytes
        {"x\xED\xA0\x80", 1},            // surrogate
        {"x\xF4\x90\x80\x80", 1},        // above U+10FFFF
        {"x\xF5\x80\x80\x80", 1},
        {"\xE2\x82\xAC\xE2\x82", 3},
        {"\xEF\xBB\xBFok\xFF", 5},       // byte order mark counted
    };
    for (const Case& c : cases) {
        // PrintToString escapes the bytes, which keeps a failure message readable for input that
        // is not text.
        EXPECT_EQ(first_invalid_utf8(c.bytes), c.offset) << testing::PrintToString(c.bytes);
    }
}

// ASCII is skipped in blocks: a sequence must be judged the same wherever it
// falls against the block edges.
TEST(Utf8Check, SameVerdictAtEveryPositionAfterAscii) {
    struct Case {
        std::string bytes;
        size_t offset;  // within `bytes`, or npos when valid
    };
    const size_t valid = std::string::npos;
    const std::vector<Case> cases = {
        {"\xF0\x9F\x98\x80", valid},
        {"\xC3\xA9", valid},
        {"\xE2\x82\xAC", valid},
        {"\xFF", 0},
        {"\xC3", 0},
        {"\xE2\x82", 0},
        {"\xC3\xA9\x80", 2},
        {"\xED\xA0\x80", 0},
    };
    // Prefixes of 0 to 17 bytes place the sequence at every position of an 8- or 16-byte block and
    // let it straddle the edge.
    for (size_t prefix = 0; prefix < 18; ++prefix) {
        for (const Case& c : cases) {
            // With the empty suffix a cut-off sequence meets the end of the input; with the "z"
            // bytes it meets ASCII instead. Both must give the same offset.
            for (const std::string& suffix : {std::string(), std::string(11, 'z')}) {
                std::string bytes = std::string(prefix, 'a') + c.bytes + suffix;
                // npos must not be shifted: being the largest size_t, npos + 5 would wrap to 4.
                // For "\xC3\xA9\x80" after 5 letters the stray byte is expected at 5 + 2 = 7.
                size_t expected = c.offset == valid ? valid : prefix + c.offset;
                EXPECT_EQ(first_invalid_utf8(bytes), expected) << testing::PrintToString(bytes);
            }
        }
    }
}

// The tests use relative names and compare whole directory listings, so they rely on starting in a
// working directory that holds nothing but the "scratch" entry.
class BadInputTest : public WorkDirTest {};

using Mode = std::function<std::string(const std::string&, const std::string&)>;

// Offsets expected further down depend on this text: the two-byte character fills bytes 3 and 4 of
// "Caf\xC3\xA9 time", and "time" starts at 6.
const char kSrt[] = "1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 time\n";
const char kAss[] = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Caf\xC3\xA9 time\n";

TEST_F(BadInputTest, SpecialFilesAreRefusedAtOnceAsUnopenable) {
    ASSERT_EQ(::mkfifo("fifo.srt", 0600), 0);
    ASSERT_EQ(::mkfifo("fifo.ass", 0600), 0);
    ASSERT_EQ(::mkfifo("fifo.json", 0600), 0);
    // The partner files are valid, so a failure can come only from the special file.
    write_file("words.json", "{}");
    write_file("ep01.srt", kSrt);
    // None of these may block: a FIFO without a writer would hang a plain open.
    for (const std::string path : {"fifo.json", "/dev/null", "."}) {
        // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the
        // exception. If nothing is thrown, the handler is skipped and EXPECT_THROW reports it.
        EXPECT_THROW(
            {
                try {
                    // The paths stand for a FIFO, a character device and a directory. /dev/null
                    // would open and read as empty, so a plain open would not reveal it.
                    loadReplacementWords(path);
                } catch (const std::runtime_error& error) {
                    EXPECT_STREQ(error.what(), "Failed to open replacement words file");
                    throw;
                }
            },
            std::runtime_error)
            << path;
        EXPECT_THROW(overwriteSubs("ep01.srt", path), std::runtime_error) << path;
    }
    for (const Mode& mode : {Mode(srtSubtitles), Mode(modifySrt)}) {
        // A new capture per mode means that each must print the message exactly once.
        StreamCapture err(std::cerr);
        EXPECT_EQ(mode("fifo.srt", "words.json"), "");
        EXPECT_EQ(err.text(), "Error opening input file.\n");
    }
    {
        // The ASS mode reports on std::cout, where the SRT modes above use std::cerr.
        StreamCapture out(std::cout);
        EXPECT_EQ(modifyAss("fifo.ass", "words.json"), "");
        EXPECT_EQ(out.text(), "Failed to load SSA file\n");
    }
    // The exact listing also proves that no output file was left beside the inputs.
    EXPECT_EQ(entries("."),
              (std::vector<std::string>{"ep01.srt", "fifo.ass", "fifo.json", "fifo.srt", "scratch", "words.json"}));
}

TEST_F(BadInputTest, OverwriteModesKeepBytesThatAreNotUtf8) {
    write_file("words.json", R"({"time": "hour"})");
    write_file("cp.srt", "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9 time \x93quoted\x94\n");
    EXPECT_EQ(srtSubtitles("cp.srt", "words.json"), "[Vernified] cp.srt");
    // Only "time" changes; the single bytes E9, 93 and 94 pass through as they are. The SRT result
    // loses its final line feed, while the ASS result below keeps it.
    EXPECT_EQ(read_file("[Vernified] cp.srt"), "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9 hour \x93quoted\x94");

    std::string ass = kAss;
    // Two bytes become one, so everything behind them moves up by one position.
    ass.replace(ass.find("\xC3\xA9"), 2, "\xE9");
    write_file("cp.ass", ass);
    StreamCapture out(std::cout);
    EXPECT_EQ(assSubtitles("cp.ass", "words.json"), "[Vernified] cp.ass");
    std::string expected = ass;
    expected.replace(expected.rfind("time"), 4, "hour");
    EXPECT_EQ(read_file("[Vernified] cp.ass"), expected);
}

TEST_F(BadInputTest, ModifyModesRefuseInputThatIsNotUtf8AndWriteNothing) {
    write_file("words.json", "{}");
    // Leading empty lines are trimmed from the copy, not from the offset.
    write_file("cp.srt", std::string("\n\n") + "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n");
    // An output from an earlier run must survive the refusal, which means the input has to be
    // checked before the output is opened for writing.
    write_file("[Vernified] cp.json", "old");
    try {
        modifySrt("cp.srt", "words.json");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // The offset counts in the file as given: 2 empty lines, 2 bytes for "1" and its line
        // feed, 30 for the timing line and 3 for "Caf" make 37. In the trimmed copy it would be
        // 35.
        EXPECT_STREQ(error.what(), "Subtitle file is not valid UTF-8: cp.srt (first invalid byte at offset 37)");
    }
    EXPECT_EQ(read_file("[Vernified] cp.json"), "old");
    // The scratch copy must be gone even though modifySrt was left by an exception.
    EXPECT_EQ(entries(scratch_dir()), std::vector<std::string>{});

    std::string ass = kAss;
    // The lone E9 takes the place of C3, so the offset found before the replacement is also that
    // of the invalid byte.
    size_t offset = ass.find("\xC3\xA9");
    ass.replace(offset, 2, "\xE9");
    write_file("cp.ass", ass);
    StreamCapture out(std::cout);
    // Unlike modifySrt, this mode lets no exception out: it prints the message and returns an
    // empty name.
    EXPECT_EQ(modifyAss("cp.ass", "words.json"), "");
    EXPECT_EQ(out.text(), "Subtitle file is not valid UTF-8: cp.ass (first invalid byte at offset " +
                              std::to_string(offset) + ")\n");
    EXPECT_EQ(read_file("[Vernified] cp.json"), "old");
}

TEST_F(BadInputTest, ModifyModesRefuseRewrittenTextsThatAreNotUtf8) {
    write_file("ep01.srt", kSrt);
    write_file("ep01.ass", kAss);
    struct Case {
        std::string words;
        size_t offset;
    };
    // "." takes one byte of the two-byte character, a key that is not UTF-8
    // itself can take the other; a value can hold stray bytes.
    const std::vector<Case> cases = {
        {R"({"f.": "F"})", 3},
        {"{\"\xC3\": \"e\"}", 4},
        {"{\"time\": \"\xFF\"}", 6},
    };
    // Keys match single bytes. "f." takes "f" and C3, leaving "CaF\xA9", invalid at 3; the key C3
    // gives "Cafe\xA9", invalid at 4; FF in place of "time" stands at 6.
    for (const Case& c : cases) {
        write_file("words.json", c.words);
        std::string tail =
            " is not valid UTF-8 (first invalid byte at offset " + std::to_string(c.offset) + " of the text)";
        try {
            modifySrt("ep01.srt", "words.json");
            // ADD_FAILURE lets the test go on to the ASS mode and the remaining cases, where FAIL
            // would return at once.
            ADD_FAILURE() << "no exception for " << c.words;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), "Rewritten text of cue 1 of ep01.srt" + tail);
        }
        StreamCapture out(std::cout);
        EXPECT_EQ(modifyAss("ep01.ass", "words.json"), "");
        EXPECT_EQ(out.text(), "Rewritten text of cue 1 of ep01.ass" + tail + "\n");
        // Both modes would write this same name, so one check covers them.
        EXPECT_FALSE(file_exists("[Vernified] ep01.json"));
    }
    // A key that keeps characters whole is fine, whatever bytes it names.
    write_file("words.json", "{\"\xC3\xA9\": \"e\"}");
    EXPECT_EQ(modifySrt("ep01.srt", "words.json"), "[Vernified] ep01.json");
    EXPECT_EQ(read_file("[Vernified] ep01.json"), "{\n  \"1\" : \"Cafe time\"\n}");
}

TEST_F(BadInputTest, WordsFileNestedBeyondTheReadersLimitFailsCleanly) {
    write_file("ep01.srt", kSrt);
    // The 10000 nested arrays are closed properly, so depth is the only thing wrong with this
    // JSON.
    write_file("deep.json", "{\"a\": " + std::string(10000, '[') + std::string(10000, ']') + "}");
    try {
        srtSubtitles("ep01.srt", "deep.json");
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // The message is JsonCpp's own, passed on unchanged: its reader throws at its nesting
        // limit instead of recursing until the stack runs out.
        EXPECT_STREQ(error.what(), "Exceeded stackLimit in readValue().");
    }
    EXPECT_FALSE(file_exists("[Vernified] ep01.srt"));
}

}  // namespace
