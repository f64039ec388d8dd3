// Plain-word keys: which keys are matched without the regex engine, and a
// differential test of the whole rule against std::regex_replace on random
// plain keys, texts and formats.
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/plain/plain_key.h"
#include "matching/replacement_words.h"
#include "matching/std_regex/large_stack.h"

namespace {

// Tests the matching of literal keys from two sides. A table pins what the classifier returns: the
// folded text with its boundary flags, or nothing when the key needs the regex engine. A seeded
// generator then builds word maps, formats and texts, and the compiled rule must give the same
// string as std::regex_replace run key by key in the map's order. Between them, an overlong key
// must still fail with the regex engine's own exception.
struct ClassifyCase {
    std::string pattern;
    std::optional<PlainKey> expected;
};

// The folded text is the key with its escapes resolved, its outer "\b" removed and only ASCII
// letters lowercased: "\bKun" becomes "kun" with the flag before it set, while "\xC3\x89" stays as
// it is.
PlainKey plain(std::string folded, bool before = false, bool after = false) {
    return PlainKey{std::move(folded), before, after};
}

// The length limit is pinned from both sides: 4096 bytes are accepted, 4097 are not. A key made
// only of "\b" is refused because no text is left to search for. The key with a NUL byte is given
// its length, since a string built from the bare literal would end at "a".
TEST(ClassifyPlainKey, SendsOnlyProvablyLiteralKeysToTheFastPath) {
    const std::vector<ClassifyCase> cases = {
        {"-chan", plain("-chan")},
        {"Onii-San", plain("onii-san")},
        {"\\bsenpai\\b", plain("senpai", true, true)},
        {"\\bKun", plain("kun", true, false)},
        {"sama\\b", plain("sama", false, true)},
        {"Mr\\. Smith", plain("mr. smith")},
        {"\\$5 \\(off\\) \\\\ \\- \\/ \\_ \\] \\}", plain("$5 (off) \\ - / _ ] }")},
        {"caf\xC3\xA9 \xC3\x89", plain("caf\xC3\xA9 \xC3\x89")},
        {"a\\\\b", plain("a\\b")},  // an escaped backslash, then a letter
        {"new\nline\ttab", plain("new\nline\ttab")},
        {std::string(4096, 'A'), plain(std::string(4096, 'a'))},
        // Metacharacters, and escapes that are not punctuation.
        {"", std::nullopt},
        {"\\b", std::nullopt},
        {"\\b\\b", std::nullopt},
        {"a.c", std::nullopt},
        {"a|b", std::nullopt},
        {"(a)", std::nullopt},
        {"a)", std::nullopt},
        {"a]", std::nullopt},
        {"a}", std::nullopt},
        {"a{2}", std::nullopt},
        {"[a]", std::nullopt},
        {"^a", std::nullopt},
        {"a$", std::nullopt},
        {"a*", std::nullopt},
        {"a+", std::nullopt},
        {"a?", std::nullopt},
        {"a\\", std::nullopt},
        {"a\\bc", std::nullopt},
        {"\\Ba", std::nullopt},
        {"\\d", std::nullopt},
        {"\\n", std::nullopt},
        {"\\0", std::nullopt},
        {"\\1", std::nullopt},
        {"\\x41", std::nullopt},
        {"\\ ", std::nullopt},
        {"\\\xC3\xA9", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {std::string(4097, 'a'), std::nullopt},
    };
    for (const ClassifyCase& c : cases) {
        std::optional<PlainKey> key = classify_plain_key(c.pattern);
        // Has to be an ASSERT: the checks below dereference the expected key whenever the actual
        // one is set.
        ASSERT_EQ(key.has_value(), c.expected.has_value()) << c.pattern;
        if (key) {
            EXPECT_EQ(key->folded, c.expected->folded) << c.pattern;
            EXPECT_EQ(key->boundary_before, c.expected->boundary_before) << c.pattern;
            EXPECT_EQ(key->boundary_after, c.expected->boundary_after) << c.pattern;
        }
    }
}

// std::regex refuses an expression of this many states (its compiler also
// recurses per byte, hence the large stack).
TEST(PlainKeyRule, OverlongKeyThrowsAsTheRegexEngineDoes) {
    const WordMap words = {{std::string(200000, 'a'), "b"}};
    // Compiling on first use moves the error out of the constructor and into apply, which runs on
    // the large stack and inside EXPECT_THROW.
    CompiledRule rule(words, "test", CompilePolicy::on_first_use);
    EXPECT_THROW(run_with_large_stack([&] { rule.apply("aaa"); }), std::regex_error);
}

// Each key works on what the earlier ones left. The expressions must follow the map's iteration
// order, one per entry, because the iterator advances without a check against the end.
std::string reference_rewrite(std::string text, const std::vector<std::regex>& expressions, const WordMap& words) {
    auto expression = expressions.begin();
    for (const auto& entry : words) {
        text = std::regex_replace(text, *expression++, entry.second);
    }
    return text;
}

class RandomPieces {
public:
    // A fixed seed makes a failing case come back on every run.
    explicit RandomPieces(unsigned seed) : random_(seed) {}

    std::string pick(const std::vector<std::string>& pieces, int min_count, int max_count) {
        std::string result;
        // Both bounds are included: 1 and 3 give 1 plus a remainder of 0 to 2. The maximum must
        // not be below the minimum. Taking remainders instead of a standard distribution keeps the
        // cases equal across standard libraries.
        const int count = min_count + static_cast<int>(random_() % (max_count - min_count + 1));
        for (int i = 0; i < count; ++i) {
            result += pieces[random_() % pieces.size()];
        }
        return result;
    }
    bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }

private:
    std::mt19937 random_;
};

// Few distinct units, so that keys occur, repeat and overlap in the texts.
const std::vector<std::string> kKeyUnits = {
    "a",        "A",        "b",   "B",   "n",   "N",    "0",   "_",   " ",   "-",
    "\xC3\xA9", "\xC3\x89", "\\-", "\\.", "\\$", "\\\\", "\\(", "\\*", "\\|", "\\?",
};
const std::vector<std::string> kTextUnits = {
    "a",  "A", "b", "B", "n", "N",        "0",        "9",  "_",  " ",  "-",   ".",  "$",
    "\\", "(", "*", "|", "?", "\xC3\xA9", "\xC3\x89", "\n", "an", "AN", "ban", "aa",
};
// Units also combine across their borders: "$" followed by "$1" reads as an escaped dollar sign
// and a "1". The keys contain no groups, so "$1" and "$9" refer to groups that do not exist.
const std::vector<std::string> kFormatUnits = {
    "$&", "$1", "$$", "$`", "$'", "$", "$0", "$00", "$01", "$10", "$9", "$x", "$-", "x", "-", "\xC3\xA9",
};

// At least one unit is picked, so the key is never a bare "\b", which would not be plain. Every
// escape in the units is complete, so the "\b" added at the end stays a boundary.
std::string random_plain_key(RandomPieces& pieces) {
    std::string key = pieces.chance(40) ? "\\b" : "";
    key += pieces.pick(kKeyUnits, 1, 3);
    if (pieces.chance(40)) {
        key += "\\b";
    }
    return key;
}

TEST(PlainKeyRule, MatchesStdRegexReplaceOnRandomKeysTextsAndFormats) {
    RandomPieces pieces(20240612);
    int compared = 0;
    for (int map = 0; map < 4000; ++map) {
        WordMap words;
        const int key_count = 1 + map % 4;
        for (int k = 0; k < key_count; ++k) {
            std::string format = pieces.pick(kFormatUnits, 0, 3);
            // Puts a "$" with nothing after it at the end of some formats.
            if (pieces.chance(10)) {
                format += "$";
            }
            // A key drawn twice keeps the later format, so the map can hold fewer entries than
            // key_count.
            words[random_plain_key(pieces)] = format;
        }
        std::vector<std::regex> expressions;
        for (const auto& entry : words) {
            // Without this check, a key that fell back to the regex engine would only compare that
            // engine with itself.
            ASSERT_TRUE(classify_plain_key(entry.first).has_value()) << entry.first;
            expressions.emplace_back(entry.first, std::regex_constants::icase);
        }
        CompiledRule rule(words, "test", CompilePolicy::on_first_use);
        for (int t = 0; t < 6; ++t) {
            const std::string text = pieces.pick(kTextUnits, 0, 12);
            ASSERT_EQ(rule.apply(text), reference_rewrite(text, expressions, words))
                << "text '" << text << "', first key '" << words.begin()->first << "' -> '" << words.begin()->second
                << "', " << words.size() << " keys";
            ++compared;
        }
    }
    // 4000 maps with 6 texts each, so a loop that got shorter would not pass unnoticed.
    EXPECT_EQ(compared, 24000);
}

}  // namespace
