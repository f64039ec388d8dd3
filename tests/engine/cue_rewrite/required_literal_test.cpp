// Required literals of real expressions: a table of analyses, and a
// differential test on random expressions that every match holds one of
// them and that the filtered rule matches std::regex_replace.
#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/ascii_bytes.h"
#include "matching/prefilter/required_literal.h"
#include "matching/replacement_words.h"

namespace {

// The expected literals are in lower case, in byte order and without duplicates, so "a|A" gives a
// single "a". An empty list means that no literal is certain and the rule can't skip a text.
struct LiteralCase {
    std::string pattern;
    std::vector<std::string> expected;
};

TEST(RequiredLiterals, FindsLiteralsEveryMatchNeeds) {
    // Optional parts supply nothing: in "colou?r" the "u" may be absent, which leaves "colo" and
    // "r", and the longer one is expected. "ab+c" gives "ab" and not "abc", because more than one
    // "b" may stand before the "c". Alternatives need a literal from each branch, so "a|.*" gives
    // none. Lookaheads consume nothing, so "(?=abc)d" gives only "d".
    const std::vector<LiteralCase> cases = {
        {"\\b(onii|onee)-San\\b", {"onee", "onii"}},
        {"\\b(onii|onee)-(San|chan)\\b", {"onee", "onii"}},
        {"\\b(baka|AHO)\\b", {"aho", "baka"}},
        {"x(?:ab|cd(e|f))+y", {"ab", "cd"}},
        {"(a(b(c(d(e(f(g(h(i(j)))))))))){1}", {"a"}},
        {"(abc|de)|fgh", {"abc", "de", "fgh"}},
        {"a|A", {"a"}},
        {"(abc)?de", {"de"}},
        {"(abc)*de", {"de"}},
        {"(abc){0,3}de", {"de"}},
        {"(abc){2}de", {"abc"}},
        {"(?!abc)de", {"de"}},
        {"(ab|)cd", {"cd"}},
        {"(ab\\1)cd", {"ab"}},
        {"abc|De", {"abc", "de"}},
        {"colou?r", {"colo"}},
        {"ab*c", {"a"}},
        {"ab+c", {"ab"}},
        {"ne+\\b", {"ne"}},
        {"xy{2}z", {"xy"}},
        {"xy{0,2}z", {"x"}},
        {"xy{00}z", {"x"}},
        {"ab{1,3}?cd", {"ab"}},
        {"ab+?", {"ab"}},
        {"(ab)+cd", {"ab"}},
        {"(\\w+) (\\w+)", {" "}},
        {"(\\w+)-sama\\b", {"-sama"}},
        {"[abc]def", {"def"}},
        {"[]abc]def", {"abc"}},  // ECMAScript: "[]" is an empty class, then "abc]def"
        {"[\\]x]yz", {"yz"}},
        {"\\d+ years", {" years"}},
        {"Mr\\. Smith", {"mr. smith"}},
        {"\\bkun\\b", {"kun"}},
        {"a.bc", {"bc"}},
        {"^Hey$", {"hey"}},
        {"(?=abc)d", {"d"}},
        {"(?:x|y)+z", {"x", "y"}},
        {"caf\xC3\xA9", {"caf\xC3\xA9"}},
        {"(a)\\1", {"a"}},
        {"\\x41bc", {"abc"}},
        {"\\u0041bc", {"bc"}},
        {"\\cJbc", {"bc"}},
        {std::string("\\0bc"), {std::string("\0bc", 3)}},
        // Stacked quantifiers repeat what comes before: "xa+*" is "x(?:a+)*".
        {"xa+*", {"x"}},
        {"xa{1}{0}", {"x"}},
        {"xa{2}{0,1}", {"x"}},
        {"x(?:ab)+*", {"x"}},
        {"x(ab){2}{0}", {"x"}},
        {"xa+?+", {"x"}},
        {"a{2}{0,1}|aa", {}},
        // Nothing certain.
        {"", {}},
        {"a|", {}},
        {"a|.*", {}},
        {"a*", {}},
        {"(abc)?", {}},
        {"(?=abc)", {}},
        {"[[:alpha:]]bc", {}},
        {"abc\\", {}},
        {"abc)", {}},
        {"(abc", {}},
        {"[abc", {}},
    };
    for (const LiteralCase& c : cases) {
        EXPECT_EQ(required_literals(c.pattern), c.expected) << c.pattern;
    }
}

// Keys std::regex serves, whose inner literal a match need not hold: the rule
// must not skip the texts without it.
TEST(RequiredLiterals, StackedQuantifiersDoNotSkipTexts) {
    // With "xa+*" the text "x" matches although it has no "a". A filter that asked for "xa" would
    // return "x" unchanged instead of "<x>".
    for (const std::string key : {"xa+*", "xa{1}{0}", "xa{2}{0,1}", "x(?:ab)+*", "a{2}{0,1}|aa", "x(?:ab)*+"}) {
        for (const std::string text : {"x", "X y", "xa", ""}) {
            const std::regex expression(key, std::regex_constants::icase);
            CompiledRule rule(WordMap{{key, "<$&>"}}, "test");
            EXPECT_EQ(rule.apply(text), std::regex_replace(text, expression, "<$&>")) << key << " / " << text;
        }
    }
}

// Builds random expressions by recursion: an expression joins sequences with "|", a sequence
// strings atoms together, and an atom may hold a whole expression in a group. The depth drops by
// one per group, which ends the recursion. The result may be one that std::regex rejects, so
// callers have to handle that.
class ExpressionGenerator {
public:
    explicit ExpressionGenerator(unsigned seed) : random_(seed) {}

    std::string expression(int depth) {
        std::string result = sequence(depth);
        // Each round has a one in four chance of adding another branch, about one extra branch per
        // three expressions on average.
        while (chance(25)) {
            result += "|" + sequence(depth);
        }
        return result;
    }
    // Joins 0 to 11 units drawn from characters the expressions also use, so that matches are
    // frequent. The accented letter is one unit, so its two bytes are never split, and the line
    // feed tests that "." stops at line ends.
    std::string text() {
        static const std::vector<std::string> units = {
            "a", "A", "b", "B", "c", "0", "_", " ", "-", ".", "\xC3\xA9", "\n", "ab", "AB", "abc",
        };
        std::string result;
        const int length = static_cast<int>(random_() % 12);
        for (int i = 0; i < length; ++i) {
            result += units[random_() % units.size()];
        }
        return result;
    }

private:
    bool chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
    // Returns a copy because callers pass a braced list that is gone after the call. The list must
    // not be empty, or the remainder would divide by zero.
    std::string pick(const std::vector<std::string>& items) { return items[random_() % items.size()]; }

    // The length is 0 to 4, so empty branches and empty groups occur too. An atom gets at most one
    // quantifier, so stacked ones such as "a+*" don't arise here and need the tables above.
    std::string sequence(int depth) {
        std::string result;
        const int length = static_cast<int>(random_() % 5);
        for (int i = 0; i < length; ++i) {
            result += atom(depth);
            if (chance(25)) {
                result += pick({"*", "+", "?", "{1,2}", "{2}", "{0,}", "*?", "+?"});
            }
        }
        return result;
    }
    // The chances apply in turn, each to what the former left. At depth 0 no group is possible and
    // about 77 in 100 atoms are plain characters (0.85 × 0.9); above that it is about 65.
    std::string atom(int depth) {
        if (depth > 0 && chance(15)) {
            return pick({"(", "(?:", "(?=", "(?!"}) + expression(depth - 1) + ")";
        }
        if (chance(15)) {
            return pick({"[ab]", "[^a]", "[a-c]", "[\\-.]", "\\w", "\\d", "\\s", "\\W", "."});
        }
        if (chance(10)) {
            return pick({"^", "$", "\\b", "\\B"});
        }
        return pick({"a", "A", "b", "B", "c", "0", "_", " ", "-", "\xC3\xA9", "\\.", "\\-", "\\$"});
    }

    std::mt19937 random_;
};

// Only the text is folded, since the literals are already in lower case. An empty list gives
// false, so callers must check for that case first.
bool contains_one(const std::string& text, const std::vector<std::string>& literals) {
    const std::string folded = fold_ascii(text);
    return std::any_of(literals.begin(), literals.end(),
                       [&](const std::string& literal) { return folded.find(literal) != std::string::npos; });
}

TEST(RequiredLiterals, EveryMatchHoldsOneAndTheRuleMatchesStdRegex) {
    ExpressionGenerator generate(20240613);
    int filtered = 0;
    int texts = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string pattern = generate.expression(2);
        std::regex expression;
        try {
            expression = std::regex(pattern, std::regex_constants::icase);
        } catch (const std::regex_error&) {
            // The rule has to reject what std::regex rejects, even for an empty text that a filter
            // might otherwise skip before compiling.
            CompiledRule rule(WordMap{{pattern, "x"}}, "test", CompilePolicy::on_first_use);
            EXPECT_THROW(rule.apply(""), std::regex_error) << pattern;
            continue;
        }
        const std::vector<std::string> literals = required_literals(pattern);
        filtered += literals.empty() ? 0 : 1;
        // Odd rounds mark each match and even rounds delete it, so both kept and removed text are
        // compared.
        const std::string format = n % 2 ? "<$&>" : "";
        CompiledRule rule(WordMap{{pattern, format}}, "test", CompilePolicy::on_first_use);
        for (int t = 0; t < 8; ++t, ++texts) {
            const std::string text = generate.text();
            // The check runs one way only: a match must contain a literal, but a text may contain
            // one without matching.
            if (!literals.empty() && std::regex_search(text, expression)) {
                ASSERT_TRUE(contains_one(text, literals)) << "pattern '" << pattern << "' text '" << text << "'";
            }
            // Also runs for texts without a match or a literal, which is where a wrongly skipped
            // text would show.
            ASSERT_EQ(rule.apply(text), std::regex_replace(text, expression, format))
                << "pattern '" << pattern << "' text '" << text << "'";
        }
    }
    // The grammar must give the filter something to do.
    EXPECT_GT(filtered, 600);
    // Each expression that compiles adds 8 texts, so more than 15000 means at least 1876 of the
    // 3000 compiled.
    EXPECT_GT(texts, 15000);
}

}  // namespace
