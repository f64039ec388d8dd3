// The literal automaton and the rule's plain keys found with it: compared
// with a plain search, and with the rule trying every key on every text.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/ascii_bytes.h"
#include "matching/compiled_rule.h"
#include "matching/literal_automaton.h"
#include "test_support.h"
#include "words/word_list.h"

namespace {

// Small alphabets make keys overlap, nest and recur; "\xc3\xa9" is é.
const std::string kTextAlphabet = "abAB _-\xc3\xa9\xc3\x89";
const std::string kKeyAlphabet = "abAB\xc3\xa9";

std::vector<uint32_t> naive_find(const std::vector<std::string>& literals, const std::string& text) {
    const std::string folded = fold_ascii(text);
    std::vector<uint32_t> found;
    for (size_t id = 0; id < literals.size(); ++id) {
        if (folded.find(literals[id]) != std::string::npos) {
            found.push_back(static_cast<uint32_t>(id));
        }
    }
    return found;
}

std::vector<uint32_t> distinct(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

TEST(LiteralAutomaton, FindsWhatAPlainSearchFinds) {
    std::mt19937 random(28);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> literals;
        for (unsigned n = 1 + random() % 12; literals.size() < n;) {
            std::string literal = fold_ascii(random_text(random, kKeyAlphabet, 5));
            if (!literal.empty() && std::find(literals.begin(), literals.end(), literal) == literals.end()) {
                literals.push_back(literal);
            }
        }
        const std::vector<std::string_view> views(literals.begin(), literals.end());
        const LiteralAutomaton tabled(views);
        const LiteralAutomaton untabled(views, 0);
        for (int t = 0; t < 20; ++t) {
            const std::string text = random_text(random, kTextAlphabet, 24);
            std::vector<uint32_t> found;
            tabled.find(text, found);
            ASSERT_EQ(distinct(found), naive_find(literals, text)) << "text '" << text << "'";
            found.clear();
            untabled.find(text, found);
            ASSERT_EQ(distinct(found), naive_find(literals, text)) << "text '" << text << "' without a table";
        }
    }
}

TEST(LiteralAutomaton, ReportsEveryOccurrenceOfNestedLiterals) {
    const std::vector<std::string_view> literals = {"he", "she", "his", "hers", "e"};
    const LiteralAutomaton automaton(literals);
    std::vector<uint32_t> found;
    automaton.find("uSHErs", found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<uint32_t>{0, 1, 3, 4}));
}

// A random key: mostly plain words (some with "\b", some with escaped
// punctuation), now and then an expression.
std::string random_key(std::mt19937& random) {
    std::string word = random_text(random, kKeyAlphabet, 4);
    if (word.empty()) {
        word = "a";
    }
    switch (random() % 8) {
        case 0:
            return "\\b" + word + "\\b";
        case 1:
            return "\\b" + word;
        case 2:
            return word + "\\b";
        case 3:
            return word + "\\-";
        case 4:
            return word.substr(0, 1) + "+" + word.substr(1);
        default:
            return word;
    }
}

// Replacements that make or break later keys' matches.
std::string random_format(std::mt19937& random) {
    switch (random() % 5) {
        case 0:
            return "";
        case 1:
            return "$&$&";
        case 2:
            return "[$&]";
        default:
            return random_text(random, kTextAlphabet, 4);
    }
}

CompiledRule rule_with_scan(const WordList& words, LiteralScan scan) {
    CompiledRule rule = CompiledRule::in_order(words, "words.json");
    rule.set_literal_scan(scan);
    return rule;
}

// The same texts through both ways of choosing keys: rewrite, changes, and
// rewrite_around with markup spots.
void expect_same_results(const WordList& words, const std::vector<std::string>& texts) {
    const CompiledRule scanned = rule_with_scan(words, LiteralScan::always);
    const CompiledRule every_key = rule_with_scan(words, LiteralScan::never);
    for (const std::string& text : texts) {
        std::string a = text;
        std::string b = text;
        std::vector<KeyChange> found_a;
        std::vector<KeyChange> found_b;
        EXPECT_EQ(scanned.changes(a, found_a), every_key.changes(b, found_b)) << "text '" << text << "'";
        EXPECT_EQ(a, b) << "text '" << text << "'";
        EXPECT_EQ(found_a, found_b) << "text '" << text << "'";

        MarkupSpots spots_a;
        if (text.size() > 2) {
            spots_a.add(1, 1);
            spots_a.add(text.size() / 2, text.size() / 2 + 1);
        }
        MarkupSpots spots_b = spots_a;
        a = text;
        b = text;
        EXPECT_EQ(scanned.rewrite_around(a, spots_a, nullptr), every_key.rewrite_around(b, spots_b, nullptr));
        EXPECT_EQ(a, b) << "text '" << text << "' with markup";
    }
}

TEST(LiteralScan, GivesTheResultsOfTryingEveryKey) {
    std::mt19937 random(2028);
    for (int round = 0; round < 200; ++round) {
        WordList words;
        for (unsigned n = 1 + random() % 40; words.size() < n;) {
            words.emplace_back(random_key(random), random_format(random));
        }
        std::vector<std::string> texts;
        for (int t = 0; t < 15; ++t) {
            texts.push_back(random_text(random, kTextAlphabet, 30));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expect_same_results(words, texts);
    }
}

TEST(LiteralScan, LaterKeysSeeWhatEarlierKeysLeft) {
    const WordList words = {{"cat", "dog"}, {"\\bdog\\b", "wolf"}, {"wolf", ""}, {"\\bcow", "cat"}, {"cat", "x"}};
    for (LiteralScan scan : {LiteralScan::always, LiteralScan::never}) {
        const CompiledRule rule = rule_with_scan(words, scan);
        std::string text = "Cat cows, catalogue";
        EXPECT_TRUE(rule.rewrite(text));
        EXPECT_EQ(text, " xs, dogalogue");
    }
}

TEST(LiteralScan, ExampleWordsOverExampleSubtitles) {
    const WordList words = [] {
        WordList list;
        for (const auto& pair : loadReplacementWords(CV_SOURCE_DIR "/examples/words.json")) {
            list.push_back(pair);
        }
        return list;
    }();
    std::vector<std::string> texts;
    for (const char* name : {"ep01.srt", "ep01.ja.srt", "ep01.ass"}) {
        std::istringstream lines(read_file(std::string(CV_SOURCE_DIR "/examples/") + name));
        for (std::string line; std::getline(lines, line);) {
            texts.push_back(line);
        }
    }
    ASSERT_GT(texts.size(), 20u);
    expect_same_results(words, texts);
}

}  // namespace
