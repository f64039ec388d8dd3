// The trimmed scratch copy: its content, where it goes, and its failures.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/blank_trim.h"
#include "test_support.h"

namespace {

class BlankTrimTest : public WorkDirTest {
protected:
    // Trims `input` and returns the copy's bytes, removing the copy.
    std::string trimmed(const std::string& input) {
        write_file("input.srt", input);
        std::string copy = removeBlankLinesFromStartAndEnd("input.srt");
        // An empty name is how the function reports failure, so it is ruled out before the name is
        // used.
        EXPECT_FALSE(copy.empty());
        std::string bytes = read_file(copy);
        // The copy belongs to the caller, and nothing else deletes it here.
        std::filesystem::remove(copy);
        return bytes;
    }
};

struct TrimCase {
    std::string name;
    std::string input;
    std::string expected;
};

// Lines end at line feeds alone, and only a line of zero bytes counts as empty. In "Text\r\n\r\n"
// the last line holds a carriage return, so it stays and just the final line feed goes. A byte
// order mark likewise makes the first line non-empty.
TEST_F(BlankTrimTest, DropsEmptyLinesAtBothEndsAndFinalLineFeed) {
    const std::vector<TrimCase> cases = {
        {"empty lines around", "\n\n1\n\nText\n\n", "1\n\nText"},
        {"empty input", "", ""},
        {"only empty lines", "\n\n\n", ""},
        {"inner empty lines stay", "a\n\n\nb\n", "a\n\n\nb"},
        {"no final line feed", "1\n2", "1\n2"},
        {"blank line is not empty", " \n1\n \n", " \n1\n "},
        {"carriage returns stay", "1\r\n\r\nText\r\n\r\n", "1\r\n\r\nText\r\n\r"},
        {"byte order mark is content", "\xEF\xBB\xBF\n1\n", "\xEF\xBB\xBF\n1"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(trimmed(c.input), c.expected) << c.name;
    }
}

TEST_F(BlankTrimTest, CopyIsNewUniqueFileInTemporaryDirectory) {
    write_file("cleaned_sub.srt", "\n1\n\n");
    std::string first = removeBlankLinesFromStartAndEnd("cleaned_sub.srt");
    // Trimming the same input twice must not reuse or overwrite the first copy.
    std::string second = removeBlankLinesFromStartAndEnd("cleaned_sub.srt");

    EXPECT_EQ(std::filesystem::path(first).parent_path().string(), scratch_dir());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("cleaned_sub.", 0), 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(read_file(first), "1");
    EXPECT_EQ(read_file(second), "1");
    // A file of the old fixed name in the working directory is the input here
    // and is left alone.
    EXPECT_EQ(read_file("cleaned_sub.srt"), "\n1\n\n");
    // Both copies are still there, and trimming left no further file behind.
    EXPECT_EQ(entries(scratch_dir()).size(), 2u);
}

TEST_F(BlankTrimTest, UnsetTmpdirFallsBackToTmp) {
    write_file("input.srt", "1");
    ::unsetenv("TMPDIR");
    std::string copy = removeBlankLinesFromStartAndEnd("input.srt");
    EXPECT_EQ(copy.rfind("/tmp/cleaned_sub.", 0), 0u) << copy;
    EXPECT_EQ(read_file(copy), "1");
    // This copy lies in /tmp rather than in the scratch directory, so the test has to remove it
    // itself.
    std::filesystem::remove(copy);
}

TEST_F(BlankTrimTest, UnreadableInputReportsAndWritesNothing) {
    // A directory is a special case because on Linux it can be opened for reading and fails only
    // when read.
    ASSERT_TRUE(std::filesystem::create_directory("dir.srt"));
    for (const std::string path : {"missing.srt", "dir.srt", ""}) {
        StreamCapture err(std::cerr);
        EXPECT_EQ(removeBlankLinesFromStartAndEnd(path), "") << path;
        EXPECT_EQ(err.text(), "Error opening input file.\n") << path;
    }
    // Failing on the input must not leave an empty copy behind.
    EXPECT_TRUE(entries(scratch_dir()).empty());
}

TEST_F(BlankTrimTest, UncreatableCopyReports) {
    write_file("input.srt", "1");
    ::setenv("TMPDIR", (scratch_dir() + "/missing").c_str(), 1);
    // TMPDIR now names a directory that does not exist. It is not created, and there is no
    // fallback to /tmp as when the variable is unset.
    StreamCapture err(std::cerr);
    EXPECT_EQ(removeBlankLinesFromStartAndEnd("input.srt"), "");
    EXPECT_EQ(err.text(), "Error opening output file.\n");
    EXPECT_EQ(read_file("input.srt"), "1");
}

TEST_F(BlankTrimTest, GuardRemovesFileOnEveryExitUnlessReleased) {
    write_file("a", "x");
    write_file("b", "x");
    write_file("c", "x");
    {
        ScratchFileGuard guard("a");
    }
    try {
        ScratchFileGuard guard("b");
        // The exception leaves the block while the guard is alive, so its destructor must remove
        // "b" during unwinding.
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    {
        ScratchFileGuard guard("c");
        // After release() the guard no longer owns the file, and "c" outlives the block.
        guard.release();
    }
    {
        // An empty name is what a failed trim returns, so a guard can be built from that result
        // before it is checked.
        ScratchFileGuard guard("");
    }  // nothing to remove
    EXPECT_FALSE(file_exists("a"));
    EXPECT_FALSE(file_exists("b"));
    EXPECT_TRUE(file_exists("c"));
}

}  // namespace
