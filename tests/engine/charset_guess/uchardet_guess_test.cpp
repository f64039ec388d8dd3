#include "uchardet_guess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "Příliš žluťoučký kůň úpěl ďábelské ódy." in windows-1250, a few times over.
std::string czech_cp1250() {
    const std::string line =
        "P\xf8\xed\x6c\x69\x9a \x9e\x6c\x75\x9d\x6f\x75\xe8\x6b\xfd \x6b\xf9\xf2 \xfa\x70\xec\x6c "
        "\xef\xe1\x62\x65\x6c\x73\x6b\xe9 \xf3\x64\x79.\n";
    std::string text;
    for (int k = 0; k < 8; ++k) text += line;
    return text;
}

TEST(UchardetCharset, NamesTheEncodingOfLegacyText) {
    EXPECT_EQ(uchardet_charset(czech_cp1250()), "WINDOWS-1250");
}

TEST(UchardetCharset, KeepsZeroBytesAndAnswersForEveryInput) {
    EXPECT_EQ(uchardet_charset("plain text\n"), "ASCII");
    EXPECT_NO_THROW(uchardet_charset(std::string("a\0b\xff\xfe", 5)));
    EXPECT_NO_THROW(uchardet_charset(""));
}

TEST(UchardetCharset, EachCallStartsAfresh) {
    const std::string czech = czech_cp1250();
    const std::string first = uchardet_charset(czech);
    uchardet_charset("\x82\xa8\x8c\x5a\x82\xbf\x82\xe1\x82\xf1");
    EXPECT_EQ(uchardet_charset(czech), first);
}

}  // namespace
