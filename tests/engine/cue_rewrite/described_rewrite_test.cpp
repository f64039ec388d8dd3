// The described modes' results made in memory, without files or std::cout.
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/described_rewrite.h"
#include "text/text_encoding.h"

namespace {

// Fills only `text`, not `events`, so the ASS modify test builds its own input. The source is
// "in.srt" for every format, and error messages can be checked for it.
std::string described(const std::string& text, SubtitleFormat format, DescribedMode mode, const WordMap& words,
                      std::ostream& messages, TextEncoding encoding = TextEncoding::utf8) {
    CompiledRule rule(words, "test");
    DescribedInput input;
    input.text = text;
    input.encoding = encoding;
    input.source = "in.srt";
    return rewrite_described(input, format, mode, rule, messages);
}

// Holds a byte order mark, CRLF line ends, extra text after a time line, a cue of two lines, the
// number 1 twice and spare blank lines at the end.
const char* const kSubRip = "\xEF\xBB\xBF"
                            "1\r\n00:00:01,000 --> 00:00:02,000 X1:1\r\n- Tanaka-san?\r\n- Sensei!\r\n\r\n"
                            "1\r\n00:00:03,000 --> 00:00:04,000\r\nlater-san\r\n\r\n\r\n";

// The mark stays, but CRLF becomes LF, "X1:1" goes, the two lines are joined by a space and
// nothing follows "later". Both cues carry the number 1 in the result.
TEST(RewriteDescribed, SubRipOverwriteRenumbersJoinsAndDropsTheFinalLineEnd) {
    std::ostringstream messages;
    EXPECT_EQ(described(kSubRip, SubtitleFormat::subrip, DescribedMode::overwrite, {{"-san", ""}}, messages),
              "\xEF\xBB\xBF"
              "1\n00:00:01,000 --> 00:00:02,000\n- Tanaka? - Sensei!\n\n"
              "1\n00:00:03,000 --> 00:00:04,000\nlater");
    EXPECT_EQ(messages.str(), "");
}

// The number is the member's name, so the two cues numbered 1 share one member and "later"
// replaces the first cue's text.
TEST(RewriteDescribed, SubRipModifyKeepsTheLaterTextOfARepeatedNumber) {
    std::ostringstream messages;
    EXPECT_EQ(described(kSubRip, SubtitleFormat::subrip, DescribedMode::modify, {{"-san", ""}}, messages),
              "{\n  \"1\" : \"later\"\n}");
}

// The text goes in as UTF-8 whatever `encoding` says; that field decides only the bytes of the
// result.
TEST(RewriteDescribed, SubRipOverwriteEncodesBackToTheInputsEncoding) {
    std::ostringstream messages;
    const std::string result = described("1\n00:00:01,000 --> 00:00:02,000\nab\n", SubtitleFormat::subrip,
                                         DescribedMode::overwrite, {{"b", "c"}}, messages, TextEncoding::utf16le);
    EXPECT_EQ(result, encode_from_utf8("1\n00:00:01,000 --> 00:00:02,000\nac", TextEncoding::utf16le));
}

// Only the Dialogue text changes; the Comment line keeps "colour". CRLF line ends and the indented
// Format line stay as they were, and the last line, which had no line end, gains "\n".
TEST(RewriteDescribed, AssOverwritePrintsFormatPositionsOnTheGivenStream) {
    const std::string script = "[Events]\r\n  Format: Layer, Start, End, Text\r\n"
                               "Dialogue: 0,0:00:01.00,0:00:02.00,the colour\r\n"
                               "Comment: 0,0:00:01.00,0:00:02.00,colour";
    std::ostringstream messages;
    EXPECT_EQ(described(script, SubtitleFormat::ass, DescribedMode::overwrite, {{"colour", "color"}}, messages),
              "[Events]\r\n  Format: Layer, Start, End, Text\r\n"
              "Dialogue: 0,0:00:01.00,0:00:02.00,the color\r\n"
              "Comment: 0,0:00:01.00,0:00:02.00,colour\n");
    EXPECT_EQ(messages.str(), "2\n");
}

// "cafe" becomes "caf" and a lone 0xE9, which in UTF-8 starts a sequence that needs two more
// bytes. The error has to name the source.
TEST(RewriteDescribed, ARewrittenTextThatIsNotUtf8IsRefusedInModifyMode) {
    std::ostringstream messages;
    try {
        described("1\n00:00:01,000 --> 00:00:02,000\ncafe\n", SubtitleFormat::subrip, DescribedMode::modify,
                  {{"e", "\xE9"}}, messages);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("in.srt"), std::string::npos) << error.what();
    }
}

// Members are numbered from 1 by position, and the empty event still takes "2", so later numbers
// keep matching their events. The backslash of \N is doubled by JSON escaping.
TEST(RewriteDescribed, AssModifyRewritesTheEventTextsByPosition) {
    CompiledRule rule({{"colour", "color"}}, "test");
    DescribedInput input;
    input.events = {"the colour", "", "colour\\Ncolour"};
    input.source = "in.ass";
    std::ostringstream messages;
    EXPECT_EQ(rewrite_described(input, SubtitleFormat::ass, DescribedMode::modify, rule, messages),
              "{\n  \"1\" : \"the color\",\n  \"2\" : \"\",\n  \"3\" : \"color\\\\Ncolor\"\n}");
}

TEST(RewriteDescribed, RefusesAFormatWithoutDescribedModes) {
    std::ostringstream messages;
    EXPECT_THROW(described("", SubtitleFormat::webvtt, DescribedMode::overwrite, {}, messages), std::invalid_argument);
}

}  // namespace
