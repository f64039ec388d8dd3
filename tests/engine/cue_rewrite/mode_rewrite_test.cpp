// The file modes' results made in memory, without files or std::cout.
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/mode_rewrite.h"
#include "text/text_encoding.h"

namespace {

// Runs the rewriting of a whole subtitle text in memory and compares the returned string with the
// expected file or JSON content. The helper compiles the words into a rule, fills a ModeInput with
// a fixed source name and returns what rewrite_in_mode gives. Messages go to a stream of the
// caller's, so tests can check them apart from the result. ASS in modify mode reads event texts
// instead of a text, so its test fills the input itself.
std::string in_mode(const std::string& text, SubtitleFormat format, FileMode mode, const WordMap& words,
                    std::ostream& messages, TextEncoding encoding = TextEncoding::utf8) {
    CompiledRule rule(words, "test");
    ModeInput input;
    input.text = text;
    input.encoding = encoding;
    input.source = "in.srt";
    return rewrite_in_mode(input, format, mode, rule, messages);
}

// The byte order mark is a literal of its own because a hex escape takes every hex digit after it:
// "\xBF1" would be read as one escape.
const char* const kSubRip = "\xEF\xBB\xBF"
                            "1\r\n00:00:01,000 --> 00:00:02,000 X1:1\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n"
                            "1\r\n00:00:03,000 --> 00:00:04,000\r\nlater-san\r\n\r\n\r\n";

// The byte order mark stays, CRLF becomes LF, the text after the end time goes, and the lines of a
// cue are joined with a space.
TEST(RewriteInMode, SubRipOverwriteRenumbersJoinsAndDropsTheFinalLineEnd) {
    std::ostringstream messages;
    EXPECT_EQ(in_mode(kSubRip, SubtitleFormat::subrip, FileMode::overwrite, {{"-san", ""}}, messages),
              "\xEF\xBB\xBF"
              "1\n00:00:01,000 --> 00:00:02,000\n- Tanaka? - Sensei!\n\n"
              "1\n00:00:03,000 --> 00:00:04,000\nlater");
    EXPECT_EQ(messages.str(), "");
}

// Both cues carry the number 1 and a JSON object gets one member per number, so only "later-san",
// rewritten to "later", is left.
TEST(RewriteInMode, SubRipModifyKeepsTheLaterTextOfARepeatedNumber) {
    std::ostringstream messages;
    EXPECT_EQ(in_mode(kSubRip, SubtitleFormat::subrip, FileMode::modify, {{"-san", ""}}, messages),
              "{\n  \"1\" : \"later\"\n}");
}

// The text goes in as UTF-8 although the encoding says UTF-16LE: the encoding decides only how the
// result is written.
TEST(RewriteInMode, SubRipOverwriteEncodesBackToTheInputsEncoding) {
    std::ostringstream messages;
    const std::string result = in_mode("1\n00:00:01,000 --> 00:00:02,000\nab\n", SubtitleFormat::subrip,
                                       FileMode::overwrite, {{"b", "c"}}, messages, TextEncoding::utf16le);
    EXPECT_EQ(result, encode_from_utf8("1\n00:00:01,000 --> 00:00:02,000\nac", TextEncoding::utf16le));
}

// Only the Dialogue line is rewritten; the Comment line keeps "colour". CRLF line ends stay, and
// the unterminated last line gains an LF.
TEST(RewriteInMode, AssOverwritePrintsFormatPositionsOnTheGivenStream) {
    const std::string script = "[Events]\r\n  Format: Layer, Start, End, Text\r\n"
                               "Dialogue: 0,0:00:01.00,0:00:02.00,the colour\r\n"
                               "Comment: 0,0:00:01.00,0:00:02.00,colour";
    std::ostringstream messages;
    EXPECT_EQ(in_mode(script, SubtitleFormat::ass, FileMode::overwrite, {{"colour", "color"}}, messages),
              "[Events]\r\n  Format: Layer, Start, End, Text\r\n"
              "Dialogue: 0,0:00:01.00,0:00:02.00,the color\r\n"
              "Comment: 0,0:00:01.00,0:00:02.00,colour\n");
    EXPECT_EQ(messages.str(), "2\n");
}

TEST(RewriteInMode, ARewrittenTextThatIsNotUtf8IsRefusedInModifyMode) {
    std::ostringstream messages;
    try {
        // Replacing the "e" of "cafe" leaves a lone 0xE9, which in UTF-8 starts a three-byte
        // sequence, so the result is not valid UTF-8.
        in_mode("1\n00:00:01,000 --> 00:00:02,000\ncafe\n", SubtitleFormat::subrip, FileMode::modify, {{"e", "\xE9"}},
                messages);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        // The message has to name the source, so that a user can tell which input was refused.
        EXPECT_NE(std::string(error.what()).find("in.srt"), std::string::npos) << error.what();
    }
}

// Keys are positions counted from 1, and the empty event keeps its place, so the third text stays
// "3". The backslash of "\N" is doubled in the output because JSON requires it to be escaped.
TEST(RewriteInMode, AssModifyRewritesTheEventTextsByPosition) {
    CompiledRule rule({{"colour", "color"}}, "test");
    ModeInput input;
    input.events = {"the colour", "", "colour\\Ncolour"};
    input.source = "in.ass";
    std::ostringstream messages;
    EXPECT_EQ(rewrite_in_mode(input, SubtitleFormat::ass, FileMode::modify, rule, messages),
              "{\n  \"1\" : \"the color\",\n  \"2\" : \"\",\n  \"3\" : \"color\\\\Ncolor\"\n}");
}

TEST(RewriteInMode, RefusesAFormatWithoutFileModes) {
    std::ostringstream messages;
    EXPECT_THROW(in_mode("", SubtitleFormat::webvtt, FileMode::overwrite, {}, messages), std::invalid_argument);
}

}  // namespace
