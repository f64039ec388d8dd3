// The replacement rule compiled up front or on first use: the same results,
// keys checked when it is made or at its first text, counts of what each key replaced, texts that need a large
// stack, results that are not UTF-8, and use from several threads.
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "matching/compiled_rule.h"
#include "matching/replacement_words.h"
#include "test_support.h"
#include "words/words_error.h"

namespace {

std::string rewritten(const CompiledRule& rule, std::string text) {
    rule.rewrite(text);
    return text;
}

TEST(CompiledRule, GivesTheModesRuleOnRandomTexts) {
    const std::vector<WordMap> word_maps = {
        {{"a", "b"}, {"b", "c"}, {"ca", "$&$&"}},
        {{"", "."}, {"A", "$'"}, {"\\.", "$`"}},
        {{"(a)(b)?", "<$2$1>"}, {"B+", ""}, {"c|a", "C"}},
        {{"\\bab\\b", "x"}, {"AB", "y"}, {"b\\b", "$&$&"}},
    };
    std::mt19937 random(20261215);
    const std::string alphabet = "abcAB. $";
    for (const WordMap& words : word_maps) {
        CompiledRule rule(words, "test");
        CompiledRule modes_rule(words, "test", CompilePolicy::on_first_use);
        for (int n = 0; n < 300; ++n) {
            const std::string text = random_text(random, alphabet, 8);
            std::string mine = text;
            const bool changed = rule.rewrite(mine);
            ASSERT_EQ(mine, modes_rule.apply(text)) << text;
            ASSERT_EQ(changed, mine != text) << text;
        }
    }
}

TEST(CompiledRule, AListAppliesItsKeysInTheOrderGiven) {
    const WordList words = {{"\\bonii-chan\\b", "big brother"}, {"-chan\\b", ""}};
    const CompiledRule listed = CompiledRule::in_order(words, "list");
    const CompiledRule sorted(WordMap(words.begin(), words.end()), "map");
    EXPECT_EQ(listed.pattern(0), "\\bonii-chan\\b");
    EXPECT_EQ(rewritten(listed, "Onii-chan, Yuki-chan"), "big brother, Yuki");
    EXPECT_EQ(rewritten(sorted, "Onii-chan, Yuki-chan"), "Onii, Yuki");
}

TEST(CompiledRule, InvalidKeyFailsWhenMadeNamingIt) {
    const WordMap words = {{"A", "1"}, {"[a", "2"}, {"b", "3"}, {"(", "4"}};
    try {
        CompiledRule rule(words, "words file w.json");
        FAIL() << "no exception";
    } catch (const WordsError& error) {
        ASSERT_TRUE(error.key() && error.index());
        EXPECT_EQ(*error.key(), "(");  // the first invalid key in application order
        EXPECT_EQ(*error.index(), 0u);
        std::string reason;
        try {
            std::regex("(", std::regex_constants::icase);
        } catch (const std::regex_error& regex_error) {
            reason = regex_error.what();
        }
        EXPECT_EQ(error.reason(), reason);
        EXPECT_EQ(std::string(error.what()), "words file w.json: key \"(\" (index 0 in application order): " + reason);
    }
}

// An invalid key of a rule compiled on first use goes unnoticed until a text
// is applied, and throws the matcher's own error there; until its keys are
// compiled, the methods for shared use refuse to run.
TEST(CompiledRule, OnFirstUseCompilesAtTheFirstText) {
    const WordMap words = {{"A", "1"}, {"(", "4"}};
    CompiledRule rule(words, "words file w.json", CompilePolicy::on_first_use);
    EXPECT_EQ(rule.size(), 2u);
    std::string text = "a";
    EXPECT_THROW(rule.rewrite(text), std::logic_error);
    EXPECT_THROW(rule.changes(text), std::logic_error);
    EXPECT_THROW(rule.rewrite_all({"a"}), std::logic_error);
    EXPECT_THROW(rule.apply("a"), std::regex_error);

    CompiledRule valid({{"a", "b"}}, "test", CompilePolicy::on_first_use);
    EXPECT_THROW(valid.rewrite(text), std::logic_error);
    EXPECT_EQ(valid.apply("xa"), "xb");
    EXPECT_TRUE(valid.rewrite(text));
    EXPECT_EQ(text, "b");
}

TEST(CompiledRule, ChangesCountWhatEachKeyReplaced) {
    CompiledRule rule({{"a", "b"}, {"b", "c"}, {"zz", "y"}, {"x*", "-"}, {"sc", "sc"}}, "test");
    std::string text = "a b x same";
    const std::vector<KeyChange> found = rule.changes(text);
    // "a" twice; then "b" three times (each "a" became "b"); "sc" gives the
    // same bytes back; "x*" matches the "x" and, empty, every other position
    // of "c c x scme", its end included.
    const size_t positions = std::string("c c x scme").size() + 1;
    EXPECT_EQ(found, (std::vector<KeyChange>{{0, 2}, {1, 3}, {3, positions}}));
    EXPECT_EQ(text, rewritten(rule, "a b x same"));
}

TEST(CompiledRule, LongTextsMoveToALargeStack) {
    // ".*" recurses once per byte it covers: far more than a thread's 8 MiB.
    CompiledRule rule({{"b.*", "B"}, {"a", "A"}}, "test");
    std::string text;
    for (int n = 0; n < 200000; ++n) {
        text += "ab ";
    }
    std::vector<KeyChange> found;
    std::thread([&] { found = rule.changes(text); }).join();
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(found, (std::vector<KeyChange>{{0, 200000}, {1, 1}}));
}

TEST(CompiledRule, ResultsThatAreNotUtf8NameTheKey) {
    CompiledRule rule({{"A", "b"}, {"\\xa9", ""}}, "test");
    std::string text = "\xC3\xA9 a";
    try {
        rule.rewrite(text);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Rewritten text is not valid UTF-8 after key \"\\\\xa9\" (index 1 in application "
                                   "order) (first invalid byte at offset 0)");
    }
    EXPECT_EQ(text, "\xC3\xA9 a") << "a failed rewrite leaves the text alone";
    const std::vector<std::string_view> texts = {"fine", "\xC3\xA9"};
    EXPECT_THROW(
        {
            try {
                rule.rewrite_all(texts);
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(std::string(error.what()).rfind("Rewritten text 1 is not valid UTF-8", 0), 0u);
                throw;
            }
        },
        std::invalid_argument);
}

// The batch as a list of texts, each the rewritten one or the original.
std::vector<std::string> batch_texts(const std::vector<std::string_view>& texts, const RewrittenBatch& batch) {
    std::vector<std::string> result;
    for (size_t i = 0; i < texts.size(); ++i) {
        result.emplace_back(batch.changed(i) ? batch.text(i) : texts[i]);
    }
    return result;
}

TEST(CompiledRule, BatchKeepsEachTextInItsPlace) {
    CompiledRule rule({{"san", "kun"}, {"x", ""}}, "test");
    const std::vector<std::string_view> texts = {"", "Tanaka-san", "same", "x", "sansan", "x-san-x"};
    const RewrittenBatch batch = rule.rewrite_all(texts);
    ASSERT_EQ(batch.size(), texts.size());
    EXPECT_EQ(batch_texts(texts, batch), (std::vector<std::string>{"", "Tanaka-kun", "same", "", "kunkun", "-kun-"}));
    const std::vector<bool> changed = {false, true, false, true, true, true};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(batch.changed(i), changed[i]) << i;
    }
    EXPECT_TRUE(rule.rewrite_all({}).size() == 0);
}

TEST(CompiledRule, ThreadsSharingOneRuleGetTheSequentialResults) {
    CompiledRule rule({{"(^|\\W)onii-chan\\b", "$1big brother"}, {"-(san|kun)\\b", ""}, {"o", "0"}}, "test");
    std::vector<std::string> owned;
    for (int n = 0; n < 400; ++n) {
        owned.push_back("Onii-chan, Tanaka-san " + std::to_string(n) + " is here");
    }
    const std::vector<std::string_view> texts(owned.begin(), owned.end());
    const std::vector<std::string> expected = batch_texts(texts, rule.rewrite_all(texts));
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&rule, &texts, &result] {
            for (int round = 0; round < 20; ++round) {
                result = batch_texts(texts, rule.rewrite_all(texts));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
}

}  // namespace
