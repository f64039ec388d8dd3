// The SubRip overwrite and modify modes end to end: result bytes, scratch copy
// lifetime, and what each failure leaves on disk.
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modes/ass_modes.h"
#include "modes/srt_modes.h"
#include "result_name.h"
#include "test_support.h"

namespace {

using Mode = std::function<std::string(const std::string&, const std::string&)>;

// The result name is the one expected for the input "ep01.srt"; tests with other inputs spell out
// their own names.
struct ModeCase {
    std::string name;
    Mode run;
    std::string result_name;
};

const std::vector<ModeCase>& srt_modes() {
    static const std::vector<ModeCase> modes = {
        {"overwrite", srtSubtitles, "[Vernified] ep01.srt"},
        {"modify", modifySrt, "[Vernified] ep01.json"},
    };
    return modes;
}

// The second cue has two text lines. The modes join them with a space, so its text becomes "Red
// colour" before the words are replaced.
const std::string kTwoCues =
    "1\n00:00:01,000 --> 00:00:02,500\nThe colour\n\n2\n00:00:03,000 --> 00:00:04,000\nRed\ncolour\n";

class SrtModesTest : public WorkDirTest {
protected:
    // The base class has to run first, because write_file relies on the working directory it
    // prepares. Tests that list that directory must expect words.json in it.
    void SetUp() override {
        WorkDirTest::SetUp();
        write_file("words.json", R"({"colour": "color"})");
    }
    void expect_no_scratch_left() { EXPECT_TRUE(entries(scratch_dir()).empty()); }
};

TEST_F(SrtModesTest, OverwriteWritesRebuiltCues) {
    write_file("ep01.srt", kTwoCues);
    EXPECT_EQ(srtSubtitles("ep01.srt", "words.json"), "[Vernified] ep01.srt");
    // Cues are separated by one empty line and the last one ends without a line feed, although the
    // input had one.
    EXPECT_EQ(read_file("[Vernified] ep01.srt"),
              "1\n00:00:01,000 --> 00:00:02,500\nThe color\n\n2\n00:00:03,000 --> 00:00:04,000\nRed color");
    EXPECT_EQ(read_file("ep01.srt"), kTwoCues);
    expect_no_scratch_left();
}

TEST_F(SrtModesTest, OverwriteNormalisesLayout) {
    struct Case {
        std::string name;
        std::string input;
        std::string expected;
    };
    // The result is rebuilt from the parsed cues and not copied. An empty text still takes up its
    // line, so the timing line is followed by two empty lines: the text and the separator. An
    // input without cues gives an empty file, not an error.
    const std::vector<Case> cases = {
        {"carriage returns dropped",
         "1\r\n00:00:01,000 --> 00:00:02,000\r\nA colour\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n",
         "1\n00:00:01,000 --> 00:00:02,000\nA color\n\n2\n00:00:03,000 --> 00:00:04,000\nB"},
        {"no duplicate last cue after a final CRLF empty line", "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n",
         "1\n00:00:01,000 --> 00:00:02,000\nA"},
        {"two empty lines add no cue", "1\n00:00:01,000 --> 00:00:02,000\nA\n\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB"},
        {"coordinates dropped", "1\n00:00:01,000 --> 00:00:02,000 X1:1 X2:2\nA", "1\n00:00:01,000 --> 00:00:02,000\nA"},
        {"empty text kept", "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         "1\n00:00:01,000 --> 00:00:02,000\n\n\n2\n00:00:03,000 --> 00:00:04,000\nB"},
        {"negative number", "-4\n00:00:01,000 --> 00:00:02,000\nA", "-4\n00:00:01,000 --> 00:00:02,000\nA"},
        {"byte order mark kept",
         "\xEF\xBB\xBF"
         "1\r\n00:00:01,000 --> 00:00:02,000\r\ncolour\r\n",
         "\xEF\xBB\xBF"
         "1\n00:00:01,000 --> 00:00:02,000\ncolor"},
        {"no cues", "\n\n", ""},
        {"empty file", "", ""},
    };
    // All cases write the same result name, so a result that isn't truncated would show when a
    // shorter one follows, as with the last two cases.
    for (const Case& c : cases) {
        write_file("ep01.srt", c.input);
        EXPECT_EQ(srtSubtitles("ep01.srt", "words.json"), "[Vernified] ep01.srt") << c.name;
        EXPECT_EQ(read_file("[Vernified] ep01.srt"), c.expected) << c.name;
    }
    expect_no_scratch_left();
}

// Cue numbers become JSON member names, so they sort as text, with "10" before "2", and a repeated
// number keeps only its last text. Without cues no member is ever added and the document is
// "null", not "{}".
TEST_F(SrtModesTest, ModifyWritesTextsByCueNumber) {
    struct Case {
        std::string name;
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"two cues", kTwoCues, "{\n  \"1\" : \"The color\",\n  \"2\" : \"Red color\"\n}"},
        {"members in byte order", "2\n00:00:01,000 --> 00:00:02,000\nA\n\n10\n00:00:03,000 --> 00:00:04,000\nB",
         "{\n  \"10\" : \"B\",\n  \"2\" : \"A\"\n}"},
        {"repeated number keeps the later text",
         "5\n00:00:01,000 --> 00:00:02,000\nfirst\n\n5\n00:00:03,000 --> 00:00:04,000\nsecond",
         "{\n  \"5\" : \"second\"\n}"},
        {"non-ASCII written as UTF-8, quotes escaped", "1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 \"colour\"\t!",
         "{\n  \"1\" : \"Caf\xC3\xA9 \\\"color\\\"\\t!\"\n}"},
        {"byte order mark skipped",
         "\xEF\xBB\xBF"
         "3\n00:00:01,000 --> 00:00:02,000\nA",
         "{\n  \"3\" : \"A\"\n}"},
        {"no cues", "\n", "null"},
    };
    for (const Case& c : cases) {
        write_file("ep01.srt", c.input);
        EXPECT_EQ(modifySrt("ep01.srt", "words.json"), "[Vernified] ep01.json") << c.name;
        EXPECT_EQ(read_file("[Vernified] ep01.json"), c.expected) << c.name;
    }
    expect_no_scratch_left();
}

// Covers a path that doesn't exist and one that is a directory. Both modes report the problem with
// an empty return value and a message on std::cerr, not with an exception.
TEST_F(SrtModesTest, UnreadableInputCreatesNoResult) {
    std::filesystem::create_directory("dir.srt");
    for (const ModeCase& mode : srt_modes()) {
        for (const std::string path : {"ep01.srt", "dir.srt"}) {
            // Created anew for each call, so the text compared below comes from that call alone.
            StreamCapture err(std::cerr);
            EXPECT_EQ(mode.run(path, "words.json"), "") << mode.name << " " << path;
            EXPECT_EQ(err.text(), "Error opening input file.\n") << mode.name;
        }
    }
    // The whole directory is compared, so a stray file under any name fails the test, not just one
    // with the expected result name.
    EXPECT_EQ(entries("."), (std::vector<std::string>{"dir.srt", "scratch", "words.json"}));
}

TEST_F(SrtModesTest, UncreatableScratchCopyCreatesNoResult) {
    write_file("ep01.srt", kTwoCues);
    ::setenv("TMPDIR", (scratch_dir() + "/missing").c_str(), 1);
    // TMPDIR now names a directory that doesn't exist, so the input can be read but the scratch
    // copy can't be created.
    for (const ModeCase& mode : srt_modes()) {
        StreamCapture err(std::cerr);
        EXPECT_EQ(mode.run("ep01.srt", "words.json"), "") << mode.name;
        EXPECT_EQ(err.text(), "Error opening output file.\n") << mode.name;
        // Holds only if the result isn't opened before the scratch copy exists.
        EXPECT_FALSE(file_exists(mode.result_name)) << mode.name;
    }
}

// The tag goes in front of the whole path and not the file name, so "subs/ep01.srt" leads to
// "[Vernified] subs/ep01.srt". That directory doesn't exist at first, so opening the result fails.
TEST_F(SrtModesTest, UnopenableResultIsReported) {
    std::filesystem::create_directory("subs");
    write_file("subs/ep01.srt", kTwoCues);
    const std::vector<std::pair<Mode, std::string>> cases = {
        {srtSubtitles, "[Vernified] subs/ep01.srt"},
        {modifySrt, "[Vernified] subs/ep01.json"},
    };
    for (const auto& [run, name] : cases) {
        StreamCapture err(std::cerr);
        EXPECT_EQ(run("subs/ep01.srt", "words.json"), "");
        EXPECT_EQ(err.text(), "Could not open the output file: " + name + "\n");
    }
    // By now the scratch copies had been made, so this shows they are removed on the error return
    // as well.
    expect_no_scratch_left();

    // With the tagged directory in place the same calls succeed.
    std::filesystem::create_directory("[Vernified] subs");
    // Repeats the calls with the same names, which shows that the absent directory was the only
    // obstacle.
    for (const auto& [run, name] : cases) {
        EXPECT_EQ(run("subs/ep01.srt", "words.json"), name);
        EXPECT_TRUE(file_exists(name));
    }
}

// Every exception leaves an existing result as it was, creates none, and
// removes the scratch copy.
TEST_F(SrtModesTest, ExceptionsLeaveResultUntouched) {
    write_file("ep01.srt", kTwoCues);
    write_file("bad.json", "{\"colour\": ");
    write_file("array.json", "[1]");
    write_file("invalid_key.json", R"({"a": "b", "(": "x"})");
    // EXPECT_THROW needs its exception type at compile time, so each case carries a function with
    // the type built in instead of a value.
    struct Failure {
        std::string word_file;
        std::function<void(const std::function<void()>&)> expect_throw;
    };
    const std::vector<Failure> failures = {
        {"missing.json", [](const std::function<void()>& call) { EXPECT_THROW(call(), std::runtime_error); }},
        {"bad.json", [](const std::function<void()>& call) { EXPECT_THROW(call(), std::exception); }},
        {"array.json", [](const std::function<void()>& call) { EXPECT_THROW(call(), std::exception); }},
        {"invalid_key.json", [](const std::function<void()>& call) { EXPECT_THROW(call(), std::regex_error); }},
    };
    for (const ModeCase& mode : srt_modes()) {
        for (const Failure& failure : failures) {
            // Clears what the former round left behind, so the first call starts without a result;
            // remove doesn't mind if there is none.
            std::filesystem::remove(mode.result_name);
            failure.expect_throw([&] { mode.run("ep01.srt", failure.word_file); });
            EXPECT_FALSE(file_exists(mode.result_name)) << mode.name << " " << failure.word_file;

            // The second call starts with a result in place. It must survive byte for byte, so the
            // result can't be opened for writing until the words are loaded and the cues
            // rewritten.
            write_file(mode.result_name, "earlier result");
            failure.expect_throw([&] { mode.run("ep01.srt", failure.word_file); });
            EXPECT_EQ(read_file(mode.result_name), "earlier result") << mode.name << " " << failure.word_file;
            expect_no_scratch_left();
        }
    }
}

// Keys are compiled when the first text arrives. Without cues there is no text, so even the
// invalid key "(" goes unnoticed and both modes write their usual empty results.
TEST_F(SrtModesTest, InvalidKeyUnnoticedWithoutCues) {
    write_file("invalid_key.json", R"({"(": "x"})");
    write_file("ep01.srt", "\n\n");
    EXPECT_EQ(srtSubtitles("ep01.srt", "invalid_key.json"), "[Vernified] ep01.srt");
    EXPECT_EQ(read_file("[Vernified] ep01.srt"), "");
    EXPECT_EQ(modifySrt("ep01.srt", "invalid_key.json"), "[Vernified] ep01.json");
    EXPECT_EQ(read_file("[Vernified] ep01.json"), "null");
    expect_no_scratch_left();
}

// The scratch copy must not share a name with a file in the working directory. If it did, writing
// or removing it would destroy this input, and the second mode would have nothing to read.
TEST_F(SrtModesTest, InputNamedLikeOldScratchFileSurvives) {
    write_file("cleaned_sub.srt", kTwoCues);
    for (const Mode& run : {Mode(srtSubtitles), Mode(modifySrt)}) {
        EXPECT_NE(run("cleaned_sub.srt", "words.json"), "");
        EXPECT_EQ(read_file("cleaned_sub.srt"), kTwoCues);
    }
    // A short look at the start is enough to show that real cues were written and not an empty
    // result.
    EXPECT_EQ(read_file("[Vernified] cleaned_sub.srt").substr(0, 2), "1\n");
    expect_no_scratch_left();
}

}  // namespace
