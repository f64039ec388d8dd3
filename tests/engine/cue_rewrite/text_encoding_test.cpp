// UTF-16 and UTF-32 to UTF-8 and back, against Unicode's own arithmetic, and
// the line splitting both readers share.
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "formats/line_scanner.h"
#include "text/text_encoding.h"

namespace {

// Checks conversion between UTF-8 and the four encodings that a byte order mark announces, then
// the splitting of text into lines. utf8_of and random_code_point produce input by plain bit
// arithmetic, independent of the converter under test, so an error there cannot cancel itself out.
// Texts go through encode_from_utf8, marked_encoding and decode_to_utf8 in that order, while fixed
// byte strings pin down the exact output and the error messages. This list leaves out utf8, which
// marked_encoding also returns when there is no mark.
const std::vector<TextEncoding> kMarked = {TextEncoding::utf16le, TextEncoding::utf16be, TextEncoding::utf32le,
                                           TextEncoding::utf32be};

// Puts the top bits into the lead byte and six bits into each byte that follows. For U+00E9, 0xE9
// >> 6 is 3, giving C3, and the low six bits, 0x29, give A9. The caller must pass neither a
// surrogate nor a value above 0x10FFFF, as neither is checked here.
std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        // U+1F3AC becomes F0 9F 8E AC: the shifts by 18, 12, 6 and 0 leave 0, 0x1F, 0x0E and 0x2C.
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// Code points from every range: ASCII, two and three bytes of UTF-8, the
// edges around the surrogates, and beyond the basic plane. Not U+0000: in
// UTF-16 LE a text starting with it would start like the UTF-32 LE mark.
char32_t random_code_point(std::mt19937& rng) {
    static const std::vector<std::pair<char32_t, char32_t>> ranges = {
        {0x1, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}, {0xD7FE, 0xE001}};
    const auto& range = ranges[rng() % ranges.size()];
    char32_t c = std::uniform_int_distribution<char32_t>(range.first, range.second)(rng);
    // A surrogate has no valid UTF-8 form, so it is replaced by U+FFFD; its neighbours U+D7FF and
    // U+E000 pass unchanged.
    return c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
}

TEST(TextEncoding, MarksNameTheirEncoding) {
    // These bytes also begin with the UTF-16 LE mark, so the longer mark has to win. The explicit
    // length keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(marked_encoding(std::string_view("\xFF\xFE\x00\x00x", 5)), TextEncoding::utf32le);
    EXPECT_EQ(marked_encoding(std::string_view("\x00\x00\xFE\xFF", 4)), TextEncoding::utf32be);
    // The literal is split because "A" is a hex digit and would be taken into the \xFE escape.
    EXPECT_EQ(marked_encoding("\xFF\xFE"
                              "A"),
              TextEncoding::utf16le);
    EXPECT_EQ(marked_encoding("\xFE\xFF"), TextEncoding::utf16be);
    EXPECT_EQ(marked_encoding("\xEF\xBB\xBF"
                              "1"),
              TextEncoding::utf8);
    // Half a mark is no mark and falls back to UTF-8, as does empty input.
    EXPECT_EQ(marked_encoding("\xFF"), TextEncoding::utf8);
    EXPECT_EQ(marked_encoding(""), TextEncoding::utf8);
}

TEST(TextEncoding, RoundTripsEveryCodePoint) {
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Gives 0 to 11 code points. An empty text must still encode to a mark, or marked_encoding
        // could not name the encoding below.
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
            text += utf8_of(random_code_point(rng));
        }
        for (TextEncoding encoding : kMarked) {
            std::string bytes = encode_from_utf8(text, encoding);
            ASSERT_EQ(marked_encoding(bytes), encoding);
            ASSERT_EQ(decode_to_utf8(bytes, encoding, "f.srt"), text);
        }
    }
}

TEST(TextEncoding, KnownBytes) {
    // U+1F3AC takes a surrogate pair in UTF-16.
    const std::string text = "A\xC3\xA9\xF0\x9F\x8E\xAC";
    // Ten bytes: mark 2, "A" 2, U+00E9 2, pair 4. 0x1F3AC - 0x10000 is 0xF3AC; its upper bits 0x3C
    // give D83C and its low ten bits 0x3AC give DFAC, each stored low byte first.
    EXPECT_EQ(encode_from_utf8(text, TextEncoding::utf16le), std::string("\xFF\xFE"
                                                                         "A\x00\xE9\x00\x3C\xD8\xAC\xDF",
                                                                         10));
    EXPECT_EQ(encode_from_utf8(text, TextEncoding::utf32be), std::string("\x00\x00\xFE\xFF\x00\x00\x00"
                                                                         "A\x00\x00\x00\xE9\x00\x01\xF3\xAC",
                                                                         16));
    EXPECT_THROW(encode_from_utf8("\xFF", TextEncoding::utf16le), std::invalid_argument);
}

TEST(TextEncoding, UndecodableBytesAreNamedByOffset) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::string message;
    };
    // Offsets count from the start of the data, mark included, and point at the first byte of the
    // bad unit. A high surrogate without its partner is thus reported at 2, not at the unit after
    // it; a cut-off unit is reported where it starts; 0x110000 lies just past the last code point.
    const std::vector<Case> cases = {
        {std::string("\xFF\xFE"
                     "A\x00"
                     "B",
                     5),
         TextEncoding::utf16le, "Subtitle file is not valid UTF-16: f.srt (first invalid byte at offset 4)"},
        {std::string("\xFE\xFF\xD8\x00\x00"
                     "A",
                     6),
         TextEncoding::utf16be, "Subtitle file is not valid UTF-16: f.srt (first invalid byte at offset 2)"},
        {std::string("\xFE\xFF\xD8\x00", 4), TextEncoding::utf16be,
         "Subtitle file is not valid UTF-16: f.srt (first invalid byte at offset 2)"},
        {std::string("\xFF\xFE\x00\xDC", 4), TextEncoding::utf16le,
         "Subtitle file is not valid UTF-16: f.srt (first invalid byte at offset 2)"},
        {std::string("\xFF\xFE\x00\x00\x00\x00\x11\x00", 8), TextEncoding::utf32le,
         "Subtitle file is not valid UTF-32: f.srt (first invalid byte at offset 4)"},
        {std::string("\xFF\xFE\x00\x00"
                     "A\x00\x00",
                     7),
         TextEncoding::utf32le, "Subtitle file is not valid UTF-32: f.srt (first invalid byte at offset 4)"},
    };
    for (const Case& c : cases) {
        try {
            decode_to_utf8(c.bytes, c.encoding, "f.srt");
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

std::vector<std::pair<std::string, std::string>> scan(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> lines;
    LineScanner scanner(text);
    std::string_view line, line_end;
    while (scanner.next(line, line_end)) {
        lines.emplace_back(line, line_end);
    }
    return lines;
}

TEST(LineScanner, LinesEndAtLfCrlfOrCr) {
    using Lines = std::vector<std::pair<std::string, std::string>>;
    // Empty text has no lines, and a final line end opens no further line.
    EXPECT_EQ(scan(""), Lines{});
    EXPECT_EQ(scan("a"), (Lines{{"a", ""}}));
    EXPECT_EQ(scan("a\n"), (Lines{{"a", "\n"}}));
    EXPECT_EQ(scan("a\nb\r\nc\rd"), (Lines{{"a", "\n"}, {"b", "\r\n"}, {"c", "\r"}, {"d", ""}}));
    // The first CR stands alone because another CR follows it, whereas the second forms one line
    // end with its LF.
    EXPECT_EQ(scan("\r\r\n\n\r"), (Lines{{"", "\r"}, {"", "\r\n"}, {"", "\n"}, {"", "\r"}}));
    EXPECT_EQ(scan("a\rb\rc\nd\re\n"), (Lines{{"a", "\r"}, {"b", "\r"}, {"c", "\n"}, {"d", "\r"}, {"e", "\n"}}));
}

}  // namespace
