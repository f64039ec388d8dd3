// Reading a script file without blocking and without a second copy: the
// file-type check, the block-wise UTF-8 check and libass reading the file.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/regular_file.h"
#include "formats/ass/libass_handles.h"
#include "modes/ass_modes.h"
#include "modes/srt_modes.h"
#include "result_name.h"
#include "test_support.h"
#include "text/utf8_file.h"

namespace {

class AssFileReadingTest : public WorkDirTest {};

TEST_F(AssFileReadingTest, OnlyRegularFilesAreReadable) {
    write_file("ep01.ass", "x");
    write_file("empty.ass", "");
    std::filesystem::create_directory("dir.ass");
    std::filesystem::create_symlink("ep01.ass", "link.ass");
    ASSERT_EQ(::mkfifo("fifo.ass", 0600), 0);  // must not wait for a writer
    struct Case {
        std::string path;
        bool readable;
    };
    // The link counts as readable because its target is a regular file, while /dev/null can be
    // opened and is still refused, being a device. An empty file passes both checks.
    const std::vector<Case> cases = {
        {"ep01.ass", true}, {"empty.ass", true}, {"link.ass", true},   {"missing.ass", false},
        {"dir.ass", false}, {"fifo.ass", false}, {"/dev/null", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_readable_regular_file(c.path), c.readable) << c.path;
        EXPECT_EQ(is_utf8_file(c.path), c.readable) << c.path;  // the readable ones are UTF-8
    }
}

TEST_F(AssFileReadingTest, Utf8CheckSpansBlocks) {
    // The cases place their critical bytes around multiples of this size.
    const size_t block = 65536;
    // Three bytes long, so a block's end can fall inside it.
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string name;
        std::string bytes;
        bool valid;
    };
    // After block - 1 letters the first byte of the euro sign closes the first block and the other
    // two open the next, so the check has to carry its state across. After block - 3 letters the
    // sign ends exactly with both the block and the file. Some literals are split because a hex
    // escape would otherwise swallow the letter after it as one more digit.
    const std::vector<Case> cases = {
        {"character across the first block's end", std::string(block - 1, 'a') + euro + "b", true},
        {"character ending the file on a block's end", std::string(block - 3, 'a') + euro, true},
        {"many blocks", std::string(3 * block + 5, 'a') + euro, true},
        {"cut-off character at the end", std::string(block - 1, 'a') + "\xE2\x82", false},
        {"cut-off character within a block",
         "a\xE2\x82"
         "b",
         false},
        {"bad continuation across a block's end",
         std::string(block - 1, 'a') + "\xE2"
                                       "a"
                                       "\x82",
         false},
        {"stray byte deep in a later block", std::string(2 * block + 7, 'a') + "\xFF" + std::string(9, 'a'), false},
        {"overlong form", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        write_file("text.ass", c.bytes);
        EXPECT_EQ(is_utf8_file("text.ass"), c.valid) << c.name;
    }
}

TEST_F(AssFileReadingTest, LibassReadsTheFileItself) {
    // The text holds a comma itself: as the last field of the format, it takes the rest of the
    // line.
    write_file("ep01.ass", "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                           "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi, there\n");
    write_file("text.ass", "just some text\n");
    AssLibraryHandle library = init_ass_library();
    ASSERT_TRUE(library);
    AssTrackHandle track = read_ass_file(library.get(), "ep01.ass");
    ASSERT_TRUE(track);
    // Has to stop the test on failure, because the next line reads the first event.
    ASSERT_EQ(track->n_events, 1);
    EXPECT_STREQ(track->events[0].Text, "Hi, there");
    // A file without any script section gives an empty handle, just like a missing file.
    EXPECT_FALSE(read_ass_file(library.get(), "text.ass"));
    EXPECT_FALSE(read_ass_file(library.get(), "missing.ass"));
}

TEST_F(AssFileReadingTest, OverwriteModeTellsAFailedReadFromAFailedParse) {
    // A regular file whose every read fails: libass sees no script in it, and
    // the mode still names the read as the cause.
    ASSERT_TRUE(is_readable_regular_file("/proc/self/mem"));
    StreamCapture err(std::cerr);
    // The words file does not exist either, so the single message also shows that the mode gives
    // up before it looks for the words.
    EXPECT_EQ(assSubtitles("/proc/self/mem", "missing.json"), "");
    EXPECT_EQ(err.text(), "Error reading the input file.\n");
}

TEST_F(AssFileReadingTest, ModifyModeNamesAnInvalidBytePastTheFirstBlock) {
    std::string script = "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // Grows the script past 65536 bytes, so that the bad byte lies beyond the first block. Each
    // filler line holds a valid two-byte character, which must not be reported.
    while (script.size() < 70000) {
        script += "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Caf\xC3\xA9\n";
    }
    // The fields before the text take 50 bytes and "Caf" takes 3 more. Offsets count from zero, so
    // this is the position of the bad byte itself.
    size_t offset = script.size() + 53;  // the byte after "Caf"
    // The byte E9 announces a three-byte character, but a line feed follows it.
    script += "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Caf\xE9\n";
    write_file("cp.ass", script);
    write_file("words.json", "{}");
    StreamCapture out(std::cout);
    EXPECT_EQ(modifyAss("cp.ass", "words.json"), "");
    EXPECT_EQ(out.text(), "Subtitle file is not valid UTF-8: cp.ass (first invalid byte at offset " +
                              std::to_string(offset) + ")\n");
    EXPECT_FALSE(file_exists("[Vernified] cp.json"));
}

}  // namespace
