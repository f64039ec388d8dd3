#include <string>

#include <gtest/gtest.h>

#include "uchardet_guess.h"

namespace {

// "Příliš žluťoučký kůň úpěl ďábelské ódy." in windows-1250, a few times over.
std::string czech_cp1250() {
    // Split where a letter after an escape would extend it.
    const std::string line = "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1"
                             "belsk\xe9 \xf3"
                             "dy.\n";
    std::string text;
    for (int k = 0; k < 8; ++k)
        text += line;
    return text;
}

TEST(UchardetCharset, NamesTheEncodingOfLegacyText) { EXPECT_EQ(uchardet_charset(czech_cp1250()), "WINDOWS-1250"); }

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
