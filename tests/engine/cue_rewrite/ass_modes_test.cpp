// The ASS overwrite and modify modes, and find_nth, which locates the text
// field of a dialogue line.
#include <sys/stat.h>

#include <filesystem>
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

// The word is searched with the format given by master. The expected value is the byte offset at
// which the text field begins, or npos when there is none.
struct FindNthCase {
    std::string master;
    std::string word;
    size_t expected;
};

class FindNthTest : public ::testing::TestWithParam<FindNthCase> {};

TEST_P(FindNthTest, LocatesTextField) {
    const FindNthCase& c = GetParam();
    EXPECT_EQ(find_nth(c.master, c.word), c.expected) << "'" << c.master << "' / '" << c.word << "'";
}

// Ten fields and therefore nine commas, which is how many commas of a line come before its text.
const std::string kFormat = " Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";
const size_t npos = std::string::npos;

// In the first case the nine commas end at offset 40, so the text starts at 41 and its own comma
// plays no part. For the short lines that are accepted the result is the line's length, such as 17
// for the fields 0 to 8. A line that ends with field 6 gives npos, with or without a closing
// comma.
INSTANTIATE_TEST_SUITE_P(Table, FindNthTest,
                         ::testing::Values(
                             // After the ninth comma, commas in the text included.
                             FindNthCase{kFormat, " 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Hi, there", 41},
                             FindNthCase{kFormat, "0,1,2,3,4,5,6,7,8,", 18},
                             // One field short: an empty text field at the end.
                             FindNthCase{kFormat, "0,1,2,3,4,5,6,7,8", 17},
                             FindNthCase{kFormat, "0,1,2,3,4,5,6,7,", 16}, FindNthCase{kFormat, "0,1,2,3,4,5,6,7", 15},
                             FindNthCase{kFormat, "0,1,2,3,4,5,6,", npos}, FindNthCase{kFormat, "0,1,2,3,4,5,6", npos},
                             FindNthCase{kFormat, "", npos},
                             // No commas in the format: no text field can be found.
                             FindNthCase{"", "a,b", npos}, FindNthCase{" Text", "a,b", npos},
                             // A two-field format: after the first comma, or the end of a one-field line.
                             FindNthCase{"Name, Text", "Bob,Hi, there", 4}, FindNthCase{"Name, Text", "Bob", 3},
                             FindNthCase{"Name, Text", "", 0}));

// Holds a bracketed comment that is no section header and a Format line outside the events
// section. The tests expect all of it back byte for byte, and its Format line must not be
// reported.
const std::string kHead =
    "[Script Info]\n"
    "; comment with [brackets]\n"
    "ScriptType: v4.00+\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
    "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Colour,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,"
    "2,2,10,10,10,1\n"
    "\n";
const std::string kEventsFormat = "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Nine commas stand before the text, matching kEventsFormat. The style is named Colour, so a
// rewrite that ignored case and strayed out of the text field would show.
std::string dialogue(const std::string& text) {
    return "Dialogue: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,," + text + "\n";
}

class AssOverwriteTest : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        // The keys are regular expressions, as the tests with "^$" and "(" rely on.
        write_file("words.json", R"({"colour": "color"})");
    }

    // Rewrites `script` as ep01.ass; returns the result bytes and what was
    // printed on standard output.
    std::pair<std::string, std::string> rewrite(const std::string& script) {
        write_file("ep01.ass", script);
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        std::string name = assSubtitles("ep01.ass", "words.json");
        EXPECT_EQ(name, "[Vernified] ep01.ass");
        // Failures go to standard error in this mode, so a successful rewrite must leave it empty.
        EXPECT_EQ(err.text(), "");
        return {read_file(name), out.text()};
    }
};

// The text has a comma of its own and still counts as one field. The comment line has the same
// layout as a dialogue line, yet its text stays unchanged.
TEST_F(AssOverwriteTest, RewritesOnlyDialogueTextFields) {
    std::string script = kHead + "[Events]\n" + kEventsFormat + dialogue("The colour, the shade") +
                         "Comment: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,colour\n";
    auto [result, printed] = rewrite(script);
    EXPECT_EQ(result, kHead + "[Events]\n" + kEventsFormat + dialogue("The color, the shade") +
                          "Comment: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,colour\n");
    // The events format line is the only one reported; its "Format:" is at 0.
    EXPECT_EQ(printed, "0\n");
}

TEST_F(AssOverwriteTest, EventsSectionRules) {
    struct Case {
        std::string name;
        std::string events;   // after kHead
        std::string expected;
        // One number for each format line met inside the events section: the offset of "Format:"
        // in that line, so 0 normally and 2 after two spaces.
        std::string printed;
    };
    // Dialogue lines are rewritten only between a format line of the events section and the next
    // section header. In the case that is one field short, the nine fields have eight commas, so
    // both words sit in other fields and the text is the empty end of the line. In the two-field
    // format the text starts after the first comma, so both words after Bob change.
    const std::vector<Case> cases = {
        {"dialogue before any format line is copied",
         "[Events]\n" + dialogue("colour") + kEventsFormat + dialogue("colour"),
         "[Events]\n" + dialogue("colour") + kEventsFormat + dialogue("color"), "0\n"},
        {"a bracket inside the section does not end it",
         "[Events]\n" + kEventsFormat + "Comment: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,[x]\n" + dialogue("[colour]"),
         "[Events]\n" + kEventsFormat + "Comment: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,[x]\n" + dialogue("[color]"),
         "0\n"},
        {"\"Format:\" inside a text is text",
         "[Events]\n" + kEventsFormat + dialogue("Format: colour") + dialogue("a,b colour"),
         "[Events]\n" + kEventsFormat + dialogue("Format: color") + dialogue("a,b color"), "0\n"},
        {"only a line starting with [Events] opens the section",
         "; notes on [Events]\n" + dialogue("colour") + "[Events]\n" + kEventsFormat + dialogue("colour"),
         "; notes on [Events]\n" + dialogue("colour") + "[Events]\n" + kEventsFormat + dialogue("color"), "0\n"},
        {"a later section header ends the section",
         "[Events]\n" + kEventsFormat + dialogue("colour") + "[Fonts]\n" + dialogue("colour"),
         "[Events]\n" + kEventsFormat + dialogue("color") + "[Fonts]\n" + dialogue("colour"), "0\n"},
        {"indented format and dialogue lines", "[Events]\n  " + kEventsFormat + "\t" + dialogue("colour"),
         "[Events]\n  " + kEventsFormat + "\t" + dialogue("color"), "2\n"},
        {"a format line with fewer fields", "[Events]\nFormat: Name, Text\nDialogue: Bob,colour, colour\n",
         "[Events]\nFormat: Name, Text\nDialogue: Bob,color, color\n", "0\n"},
        {"a line one field short gets an empty text field",
         "[Events]\n" + kEventsFormat + "Dialogue: 0,colour,2,3,4,5,6,7,colour\n",
         "[Events]\n" + kEventsFormat + "Dialogue: 0,colour,2,3,4,5,6,7,colour\n", "0\n"},
        {"carriage returns stay",
         "[Events]\r\n" +
             std::string("Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                         "MarginV, Effect, Text\r\n") +
             "Dialogue: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,colour\r\n",
         "[Events]\r\n" +
             std::string("Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                         "MarginV, Effect, Text\r\n") +
             "Dialogue: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,color\r\n",
         "0\n"},
        {"a missing final line feed is added",
         "[Events]\n" + kEventsFormat + "Dialogue: 0,0:00:01.00,0:00:02.00,Colour,,0,0,0,,colour",
         "[Events]\n" + kEventsFormat + dialogue("color"), "0\n"},
    };
    for (const Case& c : cases) {
        // The same head precedes input and expected output, so each case also checks that the head
        // is copied unchanged.
        auto [result, printed] = rewrite(kHead + c.events);
        EXPECT_EQ(result, kHead + c.expected) << c.name;
        EXPECT_EQ(printed, c.printed) << c.name;
    }
}

TEST_F(AssOverwriteTest, EmptyTextFieldGoesThroughRule) {
    // The pattern "^$" matches only an empty text. The raw string needs its own delimiter because
    // the value contains a closing parenthesis followed by a quote, which would end a plain one.
    write_file("words.json", R"json({"^$": "(empty)"})json");
    auto [result, printed] =
        rewrite(kHead + "[Events]\n" + kEventsFormat + "Dialogue: 0,1,2,3,4,5,6,7,8\n" + dialogue(""));
    // In the first dialogue line the replacement follows the 8 directly: the line has no ninth
    // comma and none is added.
    EXPECT_EQ(result,
              kHead + "[Events]\n" + kEventsFormat + "Dialogue: 0,1,2,3,4,5,6,7,8(empty)\n" + dialogue("(empty)"));
}

TEST_F(AssOverwriteTest, InputFailuresAreReportedBeforeWordsAreRead) {
    write_file("text.ass", "just some text\n");
    write_file("empty.ass", "");
    std::filesystem::create_directory("dir.ass");
    ASSERT_EQ(::mkfifo("fifo.ass", 0600), 0);  // opening it must not wait for a writer
    struct Case {
        std::string path;
        std::string message;
    };
    // The first three cannot be opened as regular files. The last two can, but hold no script, and
    // get the other message.
    const std::vector<Case> cases = {
        {"missing.ass", "Could not open the input file: missing.ass\n"},
        {"dir.ass", "Could not open the input file: dir.ass\n"},
        {"fifo.ass", "Could not open the input file: fifo.ass\n"},
        {"text.ass", "Failed to parse the ASS file.\n"},
        {"empty.ass", "Failed to parse the ASS file.\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the messages apart.
        StreamCapture err(std::cerr);
        // The words file does not exist. A missing words file throws in this mode, so a plain
        // return with only the input's message shows that the input is checked first.
        EXPECT_EQ(assSubtitles(c.path, "missing_words.json"), "") << c.path;
        EXPECT_EQ(err.text(), c.message) << c.path;
        EXPECT_FALSE(file_exists("[Vernified] " + c.path)) << c.path;
    }
}

TEST_F(AssOverwriteTest, UnopenableResultIsReported) {
    std::filesystem::create_directory("subs");
    write_file("subs/ep01.ass", kHead + "[Events]\n" + kEventsFormat + dialogue("colour"));
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    EXPECT_EQ(assSubtitles("subs/ep01.ass", "words.json"), "");
    // The prefix goes in front of the whole path, so the result would belong in a directory named
    // "[Vernified] subs", which does not exist.
    EXPECT_EQ(err.text(), "Could not open the output file: [Vernified] subs/ep01.ass\n");
}

TEST_F(AssOverwriteTest, ExceptionsLeaveResultUntouched) {
    write_file("ep01.ass", kHead + "[Events]\n" + kEventsFormat + dialogue("colour"));
    // A lone opening parenthesis is valid JSON but not a valid regular expression.
    write_file("invalid_key.json", R"({"(": "x"})");
    // Must survive both exceptions, so the result file may not be opened for writing until the
    // words are read and the lines rewritten.
    write_file("[Vernified] ep01.ass", "earlier result");
    StreamCapture out(std::cout);
    EXPECT_THROW(assSubtitles("ep01.ass", "missing.json"), std::runtime_error);
    EXPECT_THROW(assSubtitles("ep01.ass", "invalid_key.json"), std::regex_error);
    EXPECT_EQ(read_file("[Vernified] ep01.ass"), "earlier result");

    // Without a dialogue line to rewrite the invalid key is never compiled.
    write_file("ep01.ass", kHead + "[Events]\n" + kEventsFormat);
    EXPECT_EQ(assSubtitles("ep01.ass", "invalid_key.json"), "[Vernified] ep01.ass");
    // This successful run replaces the earlier result, unlike the two that threw.
    EXPECT_EQ(read_file("[Vernified] ep01.ass"), kHead + "[Events]\n" + kEventsFormat);
}

class AssModifyTest : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        write_file("words.json", R"({"colour": "color"})");
    }
};

TEST_F(AssModifyTest, WritesEventTextsByPosition) {
    struct Case {
        std::string name;
        std::string events;
        std::string expected;
    };
    // The result lists its members in text order, so with ten events "10" comes after "1" and
    // before "2".
    std::string ten_events;
    for (int i = 1; i <= 10; ++i) {
        ten_events += dialogue("e" + std::to_string(i));
    }
    // The member names are the events' positions counted from one, whatever their times or style.
    // JSON doubles the backslashes of the override tag and of the line break but leaves the UTF-8
    // bytes alone. Without events the result is the word null and not an empty object.
    const std::vector<Case> cases = {
        {"three events of any kind",
         dialogue("The colour") + "Dialogue: 5,0:00:09.00,0:00:10.00,Other,Bob,0,0,0,,{\\i1}colour\\Nnext\n" +
             dialogue("Caf\xC3\xA9"),
         "{\n  \"1\" : \"The color\",\n  \"2\" : \"{\\\\i1}color\\\\Nnext\",\n  \"3\" : "
         "\"Caf\xC3\xA9\"\n}"},
        {"member 10 before 2", ten_events,
         "{\n  \"1\" : \"e1\",\n  \"10\" : \"e10\",\n  \"2\" : \"e2\",\n  \"3\" : \"e3\",\n  \"4\" : "
         "\"e4\",\n  \"5\" : \"e5\",\n  \"6\" : \"e6\",\n  \"7\" : \"e7\",\n  \"8\" : \"e8\",\n  \"9\" : "
         "\"e9\"\n}"},
        {"no events", "", "null"},
    };
    for (const Case& c : cases) {
        write_file("ep01.ass", kHead + "[Events]\n" + kEventsFormat + c.events);
        StreamCapture out(std::cout);
        EXPECT_EQ(modifyAss("ep01.ass", "words.json"), "[Vernified] ep01.json") << c.name;
        EXPECT_EQ(read_file("[Vernified] ep01.json"), c.expected) << c.name;
        // Errors are printed on standard output in this mode, so a successful run has to leave it
        // empty.
        EXPECT_EQ(out.text(), "") << c.name;
    }
}

// Where the overwrite mode throws for a missing words file or an invalid key, this mode prints a
// message and returns an empty name.
TEST_F(AssModifyTest, FailuresArePrintedAndLeaveResultUntouched) {
    const std::string script = kHead + "[Events]\n" + kEventsFormat + dialogue("colour");
    write_file("ep01.ass", script);
    write_file("text.ass", "just some text\n");
    std::filesystem::create_directory("dir.ass");
    // Cut off after the key, so the JSON parser fails.
    write_file("bad.json", "{\"colour\"");
    write_file("invalid_key.json", R"({"(": "x"})");
    struct Case {
        std::string subfile;
        std::string word_file;
        std::string printed;  // empty: any non-empty text (library-defined)
    };
    const std::vector<Case> cases = {
        {"missing.ass", "words.json", "Failed to load SSA file\n"},
        {"text.ass", "words.json", "Failed to load SSA file\n"},
        {"dir.ass", "words.json", "Failed to load SSA file\n"},
        {"ep01.ass", "missing.json", "Failed to open replacement words file\n"},
        {"ep01.ass", "bad.json", ""},
        {"ep01.ass", "invalid_key.json", ""},
    };
    for (const Case& c : cases) {
        // Replaces the four characters of ".ass", so text.ass would give "[Vernified] text.json".
        std::string result_name = "[Vernified] " + c.subfile.substr(0, c.subfile.size() - 4) + ".json";
        // Written again before each case, so a case that damages it cannot affect the next one.
        write_file("[Vernified] ep01.json", "earlier result");
        StreamCapture out(std::cout);
        EXPECT_EQ(modifyAss(c.subfile, c.word_file), "") << c.subfile << " " << c.word_file;
        if (c.printed.empty()) {
            // More than one character means that some message stands before the line feed.
            EXPECT_GT(out.text().size(), 1u) << c.word_file;
            EXPECT_EQ(out.text().back(), '\n');
        } else {
            EXPECT_EQ(out.text(), c.printed) << c.subfile << " " << c.word_file;
        }
        EXPECT_EQ(read_file("[Vernified] ep01.json"), "earlier result");
        // For ep01.ass the file exists because it was written above; for the other inputs no
        // result may appear.
        EXPECT_EQ(file_exists(result_name), result_name == "[Vernified] ep01.json") << result_name;
    }

    // The invalid key goes unnoticed when there is no event to rewrite.
    write_file("ep01.ass", kHead + "[Events]\n" + kEventsFormat);
    EXPECT_EQ(modifyAss("ep01.ass", "invalid_key.json"), "[Vernified] ep01.json");
    // This run succeeds, so it replaces the earlier result that the failures left in place.
    EXPECT_EQ(read_file("[Vernified] ep01.json"), "null");
}

// The result's path again leads into a directory that does not exist. Here the message goes to
// standard output and does not name the file.
TEST_F(AssModifyTest, UnopenableResultIsPrinted) {
    std::filesystem::create_directory("subs");
    write_file("subs/ep01.ass", kHead + "[Events]\n" + kEventsFormat + dialogue("colour"));
    StreamCapture out(std::cout);
    EXPECT_EQ(modifyAss("subs/ep01.ass", "words.json"), "");
    EXPECT_EQ(out.text(), "Failed to open output file\n");
}

}  // namespace
