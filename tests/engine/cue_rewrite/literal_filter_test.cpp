// The per-text summary may let texts through, but must never rule out a
// literal that the text holds (ASCII case ignored).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "matching/ascii_bytes.h"
#include "matching/prefilter/literal_filter.h"

namespace {

std::string random_bytes(std::mt19937& random, const std::string& alphabet, size_t max_length) {
    std::string bytes(random() % (max_length + 1), ' ');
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
        const std::string text = random_bytes(random, alphabet, 40);
        // Short literals, and long ones taken from the text, of which only a
        // few pairs are checked.
        std::string literal = random_bytes(random, alphabet, 3);
        if (n % 2 && !text.empty()) {
            const size_t start = random() % text.size();
            literal = text.substr(start, 1 + random() % 12);
        }
        literal = fold_ascii(literal);
        if (literal.empty()) {
            continue;
        }
        summary.assign(text);
        const bool expected = fold_ascii(text).find(literal) != std::string::npos;
        ASSERT_EQ(contains_folded(text, literal), expected) << text << " / " << literal;
        if (expected) {
            ++contained;
            ASSERT_TRUE(summary.may_contain(LiteralSignature(literal))) << text << " / " << literal;
        }
    }
    EXPECT_GT(contained, 8000);
}

TEST(LiteralFilter, RulesOutAbsentPairs) {
    TextSummary summary;
    summary.assign("Tanaka-san, hello");
    EXPECT_TRUE(summary.may_contain(LiteralSignature("-san")));
    EXPECT_TRUE(summary.may_contain(LiteralSignature("tanaka")));
    EXPECT_FALSE(summary.may_contain(LiteralSignature("-chan")));
    EXPECT_FALSE(summary.may_contain(LiteralSignature("q")));
    EXPECT_FALSE(summary.may_contain(LiteralSignature("senpai")));
}

}  // namespace
