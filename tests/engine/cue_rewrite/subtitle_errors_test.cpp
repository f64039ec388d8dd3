// Subtitle errors carry their place as data; the readers' strict policy
// refuses what the lenient one reads; decoded text is safe to copy.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/subtitle_input.h"
#include "formats/ass/ass_lines.h"
#include "subtitle_rewrite.h"
#include "text/text_encoding.h"

namespace {

// The problem `body` throws as a SubtitleError; fails the test without one.
template <class Body>
SubtitleProblem problem_of(Body&& body, std::string* message = nullptr) {
    // An exception of another type is not caught here and leaves the helper.
    try {
        body();
    } catch (const SubtitleError& error) {
        // The message is written only when the error arrives, so a caller that reuses one string
        // keeps the earlier text if nothing is thrown.
        if (message != nullptr) {
            *message = error.what();
        }
        return error.problem();
    }
    // This failure is non-fatal, since a fatal one needs a function that returns void. The caller
    // goes on with an empty problem, and its own expectations then run against that.
    ADD_FAILURE() << "no SubtitleError";
    return {};
}

TEST(SubtitleText, CopiesAndMovesViewTheirOwnText) {
    // Short enough for the small-string buffer, where a view into the
    // original's storage would dangle once the original is gone.
    const std::string input = encode_from_utf8("1\nA", TextEncoding::utf16le);
    // The optional lets reset() destroy the original while the copy and the moved-to object live
    // on, which is when a view into its storage would show.
    std::optional<SubtitleText> original(decode_subtitle_input(input, "f"));
    const SubtitleText copy = *original;
    SubtitleText moved = std::move(*original);
    original.reset();
    EXPECT_EQ(copy.text(), "1\nA");
    EXPECT_EQ(moved.text(), "1\nA");
    // Equal text at different addresses shows that each object views its own bytes.
    EXPECT_NE(copy.text().data(), moved.text().data());
    // Assigning over an object that already holds a text must renew its view too; the address
    // check below fails if it still points into copy's storage.
    moved = copy;
    EXPECT_EQ(moved.text(), "1\nA");
    EXPECT_NE(copy.text().data(), moved.text().data());
    // UTF-8 input is viewed where it lies, copy or not.
    const SubtitleText utf8 = decode_subtitle_input(std::string_view(input).substr(0, 0), "f");
    EXPECT_EQ(SubtitleText(utf8).text().size(), 0u);
}

TEST(SubtitleError, DecodingFailuresNameSourceLineAndOffset) {
    std::string message;
    SubtitleProblem problem =
        problem_of([] { read_subtitle("1\nok\r\n\xFF", SubtitleFormat::subrip, "a.srt"); }, &message);
    EXPECT_EQ(message, "a.srt is not valid UTF-8: line 3, byte offset 6 (decode other encodings first)");
    EXPECT_EQ(problem.source, "a.srt");
    EXPECT_EQ(problem.line, 3u);
    EXPECT_EQ(problem.offset, 6u);
    EXPECT_EQ(problem.reason, "not valid UTF-8");

    problem = problem_of(
        [] {
            // The length is given because the text holds a NUL byte, and the literal is split
            // because A and B would otherwise be read as hex digits of the escape before them.
            // After the mark and one whole unit, the lone fifth byte, at offset 4, is half a unit.
            read_subtitle(std::string("\xFF\xFE"
                                      "A\x00"
                                      "B",
                                      5),
                          SubtitleFormat::subrip, "b.srt");
        },
        &message);
    EXPECT_EQ(message, "Subtitle file is not valid UTF-16: b.srt (first invalid byte at offset 4)");
    EXPECT_EQ(problem.line, 0u);  // not known
    EXPECT_EQ(problem.offset, 4u);
}

TEST(SubtitleError, ReaderFailuresCountOffsetsInTheInputAsGiven) {
    std::string message;
    const SubtitleProblem problem = problem_of(
        [] {
            // The time line lacks its milliseconds, which the strict policy refuses. The input is
            // UTF-16, so the reader's place in the decoded text has to be turned back into a place
            // in these bytes: 2 in the decoded text is 6 here.
            read_subtitle(encode_from_utf8("1\n00:00:01 --> x\nHi\n", TextEncoding::utf16be), SubtitleFormat::subrip,
                          "c.srt", CuePolicy::strict);
        },
        &message);
    EXPECT_EQ(message,
              "c.srt: line 2: expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm', got \"00:00:01 --> x\"");
    EXPECT_EQ(problem.line, 2u);
    EXPECT_EQ(problem.offset, 2u + 2u * 2u);  // the mark, then "1\n" in UTF-16
    EXPECT_EQ(problem.found, "00:00:01 --> x");

    // No policy is passed: text with neither header nor cue is refused even by default.
    const SubtitleProblem webvtt = problem_of([] { read_subtitle("hello\n", SubtitleFormat::webvtt, "d.vtt"); });
    EXPECT_EQ(webvtt.line, 1u);
    EXPECT_EQ(webvtt.reason, "no WEBVTT header and no cue: not a WebVTT file");
}

TEST(SubtitleError, ARewrittenTextThatIsNotUtf8NamesItsCue) {
    // The pattern is the four characters \xa9, which match the second byte of the two that encode
    // the accented letter. Deleting it leaves a lone \xC3, so the rewritten cue is no longer
    // UTF-8.
    const CompiledRule rule(WordMap{{"\\xa9", ""}}, "test");
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\n00:00:03,000 --> 00:00:04,000\ncaf\xC3\xA9\n";
    RewriteOptions options;
    options.source = "e.srt";
    std::string message;
    const SubtitleProblem problem =
        problem_of([&] { rewrite_subtitle(input, SubtitleFormat::subrip, rule, options); }, &message);
    // Finding the prefix at position 0 checks how the message starts and leaves the rest of its
    // wording free.
    EXPECT_EQ(message.rfind("e.srt, cue 2 (number 2, line 6): ", 0), 0u) << message;
    // The line is that of the cue's time line, the sixth, while the offset below is where the
    // cue's text starts on the seventh. Neither points at the damaged byte itself.
    EXPECT_EQ(problem.line, 6u);
    EXPECT_EQ(problem.offset, input.find("caf"));
}

// One input that only the strict policy refuses. A line of 0 stands for a fault that belongs to no
// single line, and found is empty where the problem quotes no text from the input.
struct StrictCase {
    const char* name;
    SubtitleFormat format;
    std::string input;
    size_t line;
    std::string reason;
    std::optional<std::string> found;
};

TEST(CuePolicy, StrictRefusesWhatLenientReads) {
    const std::string events =
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    const char* const expected = "expected a cue time line 'HH:MM:SS,mmm --> HH:MM:SS,mmm'";
    const std::vector<StrictCase> cases = {
        {"srt time without milliseconds", SubtitleFormat::subrip, "1\n00:00:01 --> 00:00:02\nx\n", 2, expected,
         "00:00:01 --> 00:00:02"},
        {"srt minutes of 60", SubtitleFormat::subrip, "1\n00:61:01,000 --> 00:00:02,000\nx\n", 2,
         "minutes and seconds must be below 60", std::nullopt},
        {"srt end time malformed after a good start", SubtitleFormat::subrip, "1\n00:00:01,000 --> 2\nx\n", 2, expected,
         "00:00:01,000 --> 2"},
        {"srt text before the first cue", SubtitleFormat::subrip, "x\n1\n00:00:01,000 --> 00:00:02,000\ny\n", 1,
         expected, "x"},
        {"srt no time line at all", SubtitleFormat::subrip, "\n1\n\t\nx\n", 4, expected, "x"},
        {"srt only number lines", SubtitleFormat::subrip, " 1\n2\n", 1, expected, " 1"},
        {"srt a later cue untimed", SubtitleFormat::subrip,
         "\xEF\xBB\xBF"
         "1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:03 --> 00:00:04,000\nb\n",
         6, expected, "00:00:03 --> 00:00:04,000"},
        {"ass without events", SubtitleFormat::ass, "[Script Info]\nTitle: x\n", 0,
         "not an ASS script: no [Events] section", std::nullopt},
        {"ass dialogue before format", SubtitleFormat::ass, "[events]\nDialogue: 0,0:00:01.00,0:00:02.00,,,0,0,0,,x\n",
         2, "Dialogue line before the Format line", std::nullopt},
        {"ass format without end", SubtitleFormat::ass, "[Events]\nFormat: Start, Text\n", 2,
         "Format line has no End field", std::nullopt},
        {"ass text not last", SubtitleFormat::ass, "[Events]\nFormat: Start, End, Text, Style\n", 2,
         "Format line must end with the Text field", std::nullopt},
        {"ass too few fields", SubtitleFormat::ass, events + "Dialogue: 0,0:00:01.00,0:00:02.00\n", 3,
         "Dialogue line has 3 fields, the Format line names 10", std::nullopt},
        {"ass time with a comma", SubtitleFormat::ass, events + "Dialogue: 0, 0:00:01,00 ,0:00:02.00,,,0,0,0,,x\n", 3,
         "expected a time 'H:MM:SS.cc'", " 0:00:01"},
        {"ass seconds of 60", SubtitleFormat::ass, events + "Dialogue: 0,0:00:60.00,0:00:02.00,,,0,0,0,,x\n", 3,
         "minutes and seconds must be below 60", std::nullopt},
    };
    for (const StrictCase& each : cases) {
        // The lenient read of the same input must succeed, so that the refusal below can only come
        // from the policy.
        EXPECT_NO_THROW(read_subtitle(each.input, each.format, "f")) << each.name;
        const SubtitleProblem problem =
            problem_of([&] { read_subtitle(each.input, each.format, "f", CuePolicy::strict); });
        EXPECT_EQ(problem.source, "f") << each.name;
        EXPECT_EQ(problem.line, each.line) << each.name;
        EXPECT_EQ(problem.reason, each.reason) << each.name;
        EXPECT_EQ(problem.found, each.found) << each.name;
    }
}

TEST(CuePolicy, StrictReadsWhatIsWellFormedAsLenientDoes) {
    // Strict still takes a later SubRip block with no time line, a number with nothing after it,
    // and input of blank lines alone. For ASS it allows blanks around a time, a fraction of one
    // digit, and commas in the last field.
    const std::vector<std::pair<SubtitleFormat, std::string>> inputs = {
        {SubtitleFormat::subrip, "1\n00:00:01,000 --> 00:00:02,000\nx\n\n2\ny\n\n3\n"},
        {SubtitleFormat::subrip, "\n \t\n"},
        {SubtitleFormat::ass, "[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00 , 1:00:02.5,a, b\n"},
        {SubtitleFormat::webvtt, "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n"},
    };
    for (const auto& [format, input] : inputs) {
        const std::vector<CueText> lenient = read_subtitle(input, format, "f");
        const std::vector<CueText> strict = read_subtitle(input, format, "f", CuePolicy::strict);
        // A fatal check, because the loop below indexes both lists with the same k.
        ASSERT_EQ(strict.size(), lenient.size()) << input;
        for (size_t k = 0; k < strict.size(); ++k) {
            EXPECT_EQ(strict[k].text, lenient[k].text) << input;
            EXPECT_EQ(strict[k].start_ms, lenient[k].start_ms) << input;
            EXPECT_EQ(strict[k].end_ms, lenient[k].end_ms) << input;
        }
    }
}

TEST(AssEventsScanner, HeadersAsWrittenOrInAnyCase) {
    const std::string script = "\xEF\xBB\xBF[Events]\n [ events ]\r\n\tFormat: Text\nDialogue: x\n[Fonts]\nDialogue: y";
    // With exact headers " [ events ]" is just another section, so it ends the events and the rest
    // is outside, [Fonts] included. In any case it opens them again, and [Fonts] is what ends
    // them.
    const std::vector<AssLineKind> exact = {AssLineKind::events_header, AssLineKind::section_end, AssLineKind::outside,
                                            AssLineKind::outside,       AssLineKind::outside,     AssLineKind::outside};
    const std::vector<AssLineKind> any_case = {AssLineKind::events_header, AssLineKind::events_header,
                                               AssLineKind::format,        AssLineKind::dialogue,
                                               AssLineKind::section_end,   AssLineKind::outside};
    for (const auto& [headers, kinds] :
         {std::pair(AssHeaders::exact, exact), std::pair(AssHeaders::any_case, any_case)}) {
        AssEventsScanner lines(script, headers);
        AssLine line;
        std::vector<AssLineKind> found;
        while (lines.next(line)) {
            found.push_back(line.kind);
            // The subtraction is valid only while line.text views the script itself; it ties begin
            // to the whole script and not to the line or section.
            EXPECT_EQ(line.begin, static_cast<size_t>(line.text.data() - script.data()));
        }
        // Comparing whole lists also checks the number of lines: the last has no line end and must
        // still be returned.
        EXPECT_EQ(found, kinds);
    }
}

}  // namespace
