// The in-memory SubRip reader and its field helpers against the stream-based
// reading that came before (kept below as the reference): on the files that
// reading read without loss, the cues must stay the same; on any mix of lines,
// no text line may be lost or repeated.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/subrip.h"
#include "files/blank_trim.h"
#include "formats/split.h"
#include "formats/subrip/subrip_text.h"
#include "test_support.h"

namespace {

// Compares the in-memory SubRip reader, its number, time and field helpers and the trimming of
// blank edges with plain reference versions built on string streams and atoi. Random inputs come
// from generators with fixed seeds, either as well-formed files or as loose mixes of odd lines. On
// well-formed files both readers must give equal cues and the same mark flag. On loose mixes the
// reference is no yardstick, so there only the number of certain text lines in the input and in
// the cues is compared. A failing input is printed with its control bytes made visible.
struct Parsed {
    std::vector<Cue> cues;
    bool byte_order_mark = false;
};

// ---- Reference: the stream-based reading, as it was.

std::vector<std::string> stream_split(const std::string& s, char delim) {
    std::vector<std::string> elems;
    std::istringstream stream(s);
    std::string item;
    // getline fails once nothing is left to read, so a delimiter at the end adds no field: "a:"
    // gives one field, "a::b" gives three with an empty one in the middle.
    while (std::getline(stream, item, delim)) {
        elems.push_back(item);
    }
    return elems;
}

// Makes short input harmless: a missing field becomes an empty string, which atoi reads as 0 and
// which stands as an empty start or end time.
std::string field_or_empty(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// Fields are counted from the left, so hours come first even in short text: "01:02,500" has no
// third clock field and reads as 1 hour and 2 minutes, 3720000, because atoi stops at the comma.
int64_t stream_time_msec(const std::string& value) {
    std::vector<std::string> clock = stream_split(value, ':');
    std::vector<std::string> seconds = stream_split(field_or_empty(clock, 2), ',');
    // Unsigned arithmetic wraps instead of overflowing, which keeps negative and huge fields well
    // defined in the sum below.
    auto read = [](const std::string& text) { return static_cast<uint32_t>(std::atoi(text.c_str())); };
    uint32_t total = read(field_or_empty(clock, 0)) * 3600000u + read(field_or_empty(clock, 1)) * 60000u +
                     read(field_or_empty(seconds, 0)) * 1000u + read(field_or_empty(seconds, 1));
    // Going through int32_t brings the sign back: -1 hour wraps to 4291367296 as unsigned and
    // becomes -3600000 here, before it is widened to 64 bits.
    return static_cast<int32_t>(total);
}

// A small state machine over lines: the first non-empty line is the number, a line with an arrow
// gives the times, other lines are text, and an empty line closes the cue. It works as a yardstick
// only for input laid out that way, which random_well_formed_file sees to.
Parsed stream_parse(const std::string& content) {
    Parsed parsed;
    std::istringstream infile(content);
    std::string line, start, end, completeLine, timeLine;
    int subNo = 0;
    // 0 means that the next non-empty line is taken as a number; above 0 a cue is open. Only zero
    // or not zero matters, the exact count does not.
    int turn = 0;
    bool first_line = true;
    // Captures by reference, so it takes the values current at the moment of the call.
    auto add_cue = [&] { parsed.cues.push_back({subNo, start, end, completeLine}); };
    while (std::getline(infile, line)) {
        if (first_line) {
            first_line = false;
            // compare cuts the range to the line's length, so a line shorter than three bytes is
            // just unequal and needs no check of its own.
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                line.erase(0, 3);
                parsed.byte_order_mark = true;
            }
        }
        // Every carriage return goes, not just one at the end: "A\rB" becomes "AB", and a line
        // holding only "\r" becomes empty and closes the cue.
        std::string kept;
        for (char c : line) {
            if (c != '\r') {
                kept += c;
            }
        }
        line = kept;
        if (!line.empty()) {
            if (turn == 0) {
                // Whatever stands here is used up as the number; a line such as "x1" gives 0 and
                // does not reach the text.
                subNo = std::atoi(line.c_str());
                turn = 1;
                // Also skips the end-of-file check at the bottom of the loop, so a number standing
                // as the last line adds no cue.
                continue;
            }
            if (line.find("-->") != std::string::npos) {
                // Appended, not assigned: a second arrow line in the same cue is glued to the
                // first and the whole is cut again, so the start time stays that of the first
                // line.
                timeLine += line;
                std::vector<std::string> fields = stream_split(timeLine, ' ');
                start = field_or_empty(fields, 0);
                // Field 1 is the arrow itself, so this relies on exactly one blank on each side of
                // it. Coordinates after the end time land in field 3 and later and are dropped.
                end = field_or_empty(fields, 2);
            } else {
                if (!completeLine.empty()) {
                    completeLine += ' ';
                }
                completeLine += line;
            }
            ++turn;
        } else {
            // Resetting turn below means that a run of empty lines closes the cue once and then
            // does nothing.
            if (turn != 0) {
                add_cue();
            }
            // start and end are not cleared, so a cue without a time line repeats the times of the
            // cue before it.
            completeLine.clear();
            timeLine.clear();
            turn = 0;
        }
        // eof is set only when the last line has no line feed after it. This adds the cue still
        // open at that point; a last cue followed by an empty line was already added above.
        if (infile.eof() && turn != 0) {
            add_cue();
        }
    }
    return parsed;
}

// The trimmed copy as the list-of-lines reading made it.
std::string line_list_trim(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream stream(content);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    // Only lines with no character at all are dropped; one holding a blank or a carriage return
    // counts as content and stays.
    while (!lines.empty() && lines.front().empty()) {
        lines.erase(lines.begin());
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line feeds go only between lines, so the result never ends in a line end of its own:
        // "\n\nA\n\nB\n\n" becomes "A\n\nB", with the inner empty line kept.
        joined += (i == 0 ? "" : "\n") + lines[i];
    }
    return joined;
}

// ---- The code under test.

Parsed memory_parse(const std::string& content) {
    Parsed parsed;
    parsed.byte_order_mark =
        parse_subrip_text(content, [&](int subNo, std::string_view start, std::string_view end, std::string& text) {
            // The views are turned into strings at once, so the collected cue does not depend on
            // how long they stay valid after the callback.
            parsed.cues.push_back({subNo, std::string(start), std::string(end), text});
            text = "taken";  // what the callee does with the text must not leak into the next cue
        });
    return parsed;
}

// ---- Random inputs.

const std::vector<std::string> kLineSoup = {"1",
                                            "2",
                                            "007",
                                            "x1",
                                            " -3z",
                                            "+4",
                                            "\t12",
                                            "\v5",
                                            "-",
                                            "+-1",
                                            "99999999999999999999",
                                            "-99999999999999999999",
                                            "2147483648",
                                            "-2147483649",
                                            "4294967297",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775808",
                                            "-9223372036854775809",
                                            "00:00:01,000 --> 00:00:02,000",
                                            "00:00:01,000  --> 00:00:02,000 X1:1",
                                            "-->",
                                            " --> ",
                                            "a --> b c d",
                                            "--> ",
                                            "x-->y ",
                                            "-- >",
                                            "Hello",
                                            "<i>Hi</i>",
                                            "a b",
                                            " ",
                                            "\xEF\xBB\xBF",
                                            "\xEF\xBB\xBF"
                                            "1",
                                            "\xEF\xBB",
                                            std::string("\0", 1),
                                            std::string("A\0B", 3),
                                            std::string("1\0 2", 4),
                                            "\r",
                                            "A\rB",
                                            "",
                                            "",
                                            "",
                                            ""};

// The plain line feed is listed three times to make it the most frequent choice, at 3 in 7. The
// doubled entries put an empty line after the chosen line.
const std::vector<std::string> kLineEnds = {"\n", "\n", "\n", "\r\n", "\n\n", "\r", "\r\n\r\n"};

std::string random_soup(std::mt19937& rng) {
    std::uniform_int_distribution<size_t> line_count(0, 24);
    // The distribution includes both of its bounds, hence size() - 1.
    std::uniform_int_distribution<size_t> pick_line(0, kLineSoup.size() - 1);
    std::uniform_int_distribution<size_t> pick_end(0, kLineEnds.size() - 1);
    std::string content;
    size_t lines = line_count(rng);
    for (size_t i = 0; i < lines; ++i) {
        content += kLineSoup[pick_line(rng)];
        // The last line gets a line end only about half the time, so both kinds of file ending are
        // tried.
        if (i + 1 < lines || rng() % 2 == 0) {
            content += kLineEnds[pick_end(rng)];
        }
    }
    return content;
}

// The alphabet must not be empty: size() - 1 would wrap around and the index would run out of
// range.
std::string random_bytes(std::mt19937& rng, const std::string& alphabet, size_t max_length) {
    std::uniform_int_distribution<size_t> length(0, max_length);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t n = length(rng); n > 0; --n) {
        text += alphabet[pick(rng)];
    }
    return text;
}

std::string visible(const std::string& bytes) {
    std::ostringstream out;
    // unsigned char keeps bytes from 0x80 up positive; as a signed char, 0xEF would print as
    // ffffffef.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out << c;
        } else {
            // Small values are not padded, so a line feed prints as \xa. std::dec puts the stream
            // back to decimal after each byte.
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        }
    }
    return out.str();
}

// ---- Files the earlier reader read without loss.

const std::vector<std::string> kNumberLines = {"1",    "2",  "10", "007", " 5",         "5 ",
                                               "\t12", "+4", "-3", "0",   "2147483648", "99999999999999999999"};
// No entry holds a blank, because the reference cuts the time line at blanks and one inside a time
// would shift the end time to another field.
const std::vector<std::string> kTimes = {
    "00:00:01,000", "00:01:02,500", "01:00:00.000", "9:59:59,999", "00:00:5,000", "00:01:41,04", "x"};
// Each non-empty entry begins with a blank, which keeps it out of the end time's field.
const std::vector<std::string> kCoordinates = {"", "", " X1:10 X2:20 Y1:5 Y2:9", " extra"};
// No entry is empty or holds "-->", as either would change the layout of the cue. "42" and "12
// Monkeys" check that digits after a time line stay text.
const std::vector<std::string> kTextLines = {
    "Hello",  "<i>Hi</i> there",          "  indented", "42", "12 Monkeys", "a - b",
    "x -> y", "caf\xC3\xA9 \xE5\xAD\x97", "- Dash",     "1:2"};

std::string pick(std::mt19937& rng, const std::vector<std::string>& items) {
    return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)];
}

// Per cue a number line, a time line "start --> end" (maybe with more after
// it) and text lines; cues separated by one or more empty lines; LF or CRLF.
std::string random_well_formed_file(std::mt19937& rng) {
    std::uniform_int_distribution<int> small(0, 3);
    std::string content = rng() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    // The remainder turns 0 to 3 into 0, 1, 2 and 0, so at most two empty lines lead the file.
    content += std::string(static_cast<size_t>(small(rng) % 3), '\n');
    for (int cue = small(rng) * 2; cue > 0; --cue) {
        content += pick(rng, kNumberLines) + "\n";
        content += pick(rng, kTimes) + " --> " + pick(rng, kTimes) + pick(rng, kCoordinates) + "\n";
        // May run zero times, which gives a cue with empty text.
        for (int line = small(rng); line > 0; --line) {
            content += pick(rng, kTextLines) + "\n";
        }
        // One or two empty lines follow each cue. At least one is needed: the reference adds a cue
        // only at an empty line or at a last line without a line feed.
        content += std::string(static_cast<size_t>(1 + small(rng) % 2), '\n');
    }
    // In about half the files all trailing line feeds go, so the last cue is closed by the end of
    // the file instead of an empty line.
    if (rng() % 2 == 0) {
        while (!content.empty() && content.back() == '\n') {
            content.pop_back();
        }
    }
    // Done last, so that the steps above only have to deal with "\n" and a file never mixes the
    // two line ends.
    if (rng() % 2 == 0) {
        std::string crlf;
        for (char c : content) {
            crlf += c == '\n' ? "\r\n" : std::string(1, c);
        }
        content = crlf;
    }
    return content;
}

TEST(SubRipText, WellFormedFilesParseAsBefore) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 20000; ++round) {
        std::string content = random_well_formed_file(rng);
        Parsed expected = stream_parse(content);
        Parsed actual = memory_parse(content);
        // ASSERT stops at the first differing file, so the output shows one input and not
        // thousands.
        ASSERT_EQ(actual.cues, expected.cues) << visible(content);
        ASSERT_EQ(actual.byte_order_mark, expected.byte_order_mark) << visible(content);
    }
}

// Any mix of lines and line ends: every text line ends up in exactly one cue.
TEST(SubRipText, NoTextLineIsLostOrRepeated) {
    std::mt19937 rng(20240612);
    auto count = [](const std::string& haystack, const std::string& needle) {
        size_t n = 0;
        // Each search starts one byte after the previous hit. Neither needle can overlap itself,
        // so each occurrence counts once.
        for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
            ++n;
        }
        return n;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string content = random_soup(rng);
        std::string texts;
        for (const Cue& cue : memory_parse(content).cues) {
            // The bars keep the texts apart, so no match can run from one cue into the next.
            texts += "|" + cue.text + "|";
        }
        // "Hello" and "<i>Hi</i>" lines are text wherever they stand.
        for (const std::string& line : {std::string("Hello"), std::string("<i>Hi</i>")}) {
            size_t in_input = count("\n" + content + "\n", line);
            // A lower count in the cues would mean a lost line, a higher one a repeated line.
            ASSERT_EQ(count(texts, line), in_input) << visible(content);
        }
    }
}

TEST(SubRipText, ParsedFileMatchesParsedText) {
    // The file-reading parser and the text parser see the same cues.
    SubRipParser parser("");
    // Holds a mark, CRLF line ends, two empty lines in a row and a second cue without a time line.
    // Both readers should give cue 1 with "A B" and cue 2 with "C" and the first cue's times.
    std::string content = "\xEF\xBB\xBF"
                          "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nB\r\n\r\n\r\n2\nC";
    parser.parse_text(content);
    ASSERT_TRUE(parser.had_byte_order_mark());
    std::vector<Cue> cues;
    for (const SubtitleItem* item : parser.getSubtitles()) {
        cues.push_back({item->getSubNo(), item->getStartTimeString(), item->getEndTimeString(), item->getText()});
    }
    EXPECT_EQ(cues, stream_parse(content).cues);
}

TEST(SubRipText, LeadingIntegerReadsLikeAtoi) {
    // Values lie on both sides of the 32-bit and 64-bit limits. The table lists no results,
    // because the platform's own atoi supplies the expected value for each entry.
    const std::vector<std::string> table = {"",
                                            "0",
                                            "42",
                                            "-42",
                                            "+42",
                                            " \t\v\f\r\n7",
                                            "007x",
                                            "x1",
                                            "-",
                                            "+",
                                            "--1",
                                            "+-1",
                                            " - 1",
                                            "2147483647",
                                            "2147483648",
                                            "-2147483648",
                                            "-2147483649",
                                            "4294967296",
                                            "4294967297",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775808",
                                            "-9223372036854775809",
                                            "99999999999999999999999",
                                            "-99999999999999999999999",
                                            std::string("1\0"
                                                        "2",
                                                        3),
                                            std::string("\0"
                                                        "5",
                                                        2),
                                            "\xC2\xA0"
                                            "3"};
    for (const std::string& text : table) {
        // c_str() ends for atoi at the first NUL, while leading_integer is given the whole string
        // and must stop there by itself: "1\0" "2" reads as 1.
        EXPECT_EQ(leading_integer(text), std::atoi(text.c_str())) << visible(text);
    }
    std::mt19937 rng(7);
    // The length 16 is given because the literal holds a NUL; without it the string would stop
    // there, and neither the NUL nor the x would be drawn.
    const std::string digits("0123456789+- \t\0x", 16);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_bytes(rng, digits, 24);
        ASSERT_EQ(leading_integer(text), std::atoi(text.c_str())) << visible(text);
    }
}

TEST(SubRipText, FieldHelpersReadLikeGetline) {
    std::mt19937 rng(11);
    const std::string clock("0123456789:,.- \t x\0", 19);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random_bytes(rng, clock, 20);
        ASSERT_EQ(timeMSec(text), stream_time_msec(text)) << visible(text);
        // Made anew in each round, since split appends to the vector it is given.
        std::vector<std::string> fields;
        ASSERT_EQ(split(text, ' ', fields), stream_split(text, ' ')) << visible(text);
        // The index runs past the last field in texts with few colons, where getline_field has to
        // give an empty field as the reference does.
        for (size_t index = 0; index < 4; ++index) {
            ASSERT_EQ(std::string(getline_field(text, ':', index)), field_or_empty(stream_split(text, ':'), index))
                << visible(text) << " field " << index;
        }
    }
}

TEST(SubRipText, TrimmedPartIsTheLineListCopy) {
    std::mt19937 rng(3);
    for (int round = 0; round < 5000; ++round) {
        std::string content = random_soup(rng);
        // Random mixes do not always have empty lines at both ends, so every third round adds some
        // on purpose.
        if (round % 3 == 0) {
            content = "\n\n" + content + "\n\n\n";
        }
        ASSERT_EQ(std::string(trim_blank_edges(content)), line_list_trim(content)) << visible(content);
    }
}

}  // namespace
