// The per-text summary may let texts through, but must never rule out a
// literal that the text holds (ASCII case ignored).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "matching/ascii_fold.h"
#include "matching/literal_filter.h"

namespace {

std::string randomBytes(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
    std::string bytes(random() % (maxLength + 1), ' ');
    for (char& byte : bytes) {
        byte = alphabet[random() % alphabet.size()];
    }
    return bytes;
}

TEST(LiteralFilter, NeverRulesOutAContainedLiteral) {
    std::mt19937 random(20240614);
    const std::string alphabet = std::string("aAbBzZ09_- \n\xC3\xA9\x80\xFF", 17) + std::string(1, '\0');
    TextSummary summary;
    int contained = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string text = randomBytes(random, alphabet, 40);
        // Short literals, and long ones taken from the text, of which only a
        // few pairs are checked.
        std::string literal = randomBytes(random, alphabet, 3);
        if (n % 2 && !text.empty()) {
            const size_t start = random() % text.size();
            literal = text.substr(start, 1 + random() % 12);
        }
        literal = foldAscii(literal);
        if (literal.empty()) {
            continue;
        }
        summary.assign(text);
        const bool expected = foldAscii(text).find(literal) != std::string::npos;
        ASSERT_EQ(containsFolded(text, literal), expected) << text << " / " << literal;
        if (expected) {
            ++contained;
            ASSERT_TRUE(summary.mayContain(LiteralSignature(literal))) << text << " / " << literal;
        }
    }
    EXPECT_GT(contained, 8000);
}

TEST(LiteralFilter, RulesOutAbsentPairs) {
    TextSummary summary;
    summary.assign("Tanaka-san, hello");
    EXPECT_TRUE(summary.mayContain(LiteralSignature("-san")));
    EXPECT_TRUE(summary.mayContain(LiteralSignature("tanaka")));
    EXPECT_FALSE(summary.mayContain(LiteralSignature("-chan")));
    EXPECT_FALSE(summary.mayContain(LiteralSignature("q")));
    EXPECT_FALSE(summary.mayContain(LiteralSignature("senpai")));
}

}  // namespace
