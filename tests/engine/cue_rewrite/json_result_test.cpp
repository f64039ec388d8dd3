// The direct rendering of text members against jsoncpp's writer rendering the
// same document: byte-identical for any names, values and repeats.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "formats/json_result.h"

namespace {

// Assigning by name gives the reference its rules: a repeated name keeps the later value, and
// members come out sorted by name.
std::string through_jsoncpp(const TextMembers& members) {
    Json::Value document;
    for (const auto& [name, value] : members) {
        document[name] = value;
    }
    return render_result_document(document);
}

TEST(RenderTextMembers, HandPickedDocuments) {
    // The length 25 carries the string past its embedded zero byte and takes in the literal's
    // closing zero as well, so zero bytes are tested inside and at the end.
    const std::vector<TextMembers> cases = {
        {},
        {{"1", "The color"}},
        {{"2", "b"}, {"10", "a"}, {"-3", "c"}},   // byte order: "-3", "10", "2"
        {{"5", "first"}, {"4", "x"}, {"5", "second"}},  // the later one counts
        {{"1", ""}},
        {{"1", "quote \" backslash \\ slash / tab \t cr \r lf \n bs \b ff \f"}},
        {{"1", std::string("nul \0 bell \x07 esc \x1b del \x7f", 25)}},
        {{"1", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"}},
        {{"1", "\xFF\xFE stray \xC3"}},
    };
    for (const TextMembers& members : cases) {
        EXPECT_EQ(render_text_members(members), through_jsoncpp(members));
    }
}

TEST(RenderTextMembers, MatchesJsoncppOnRandomDocuments) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(0, 30);
    std::uniform_int_distribution<int> number(-20, 120);
    // Mostly bytes that JSON escapes. The two bytes of "é" are drawn singly, so broken UTF-8 turns
    // up often.
    const std::string common = "ab \"\\\n\t\r/\xC3\xA9";
    for (int round = 0; round < 3000; ++round) {
        TextMembers members;
        for (int n = count(rng); n > 0; --n) {
            std::string value;
            for (int length = count(rng); length > 0; --length) {
                value += rng() % 2 ? static_cast<char>(byte(rng)) : common[rng() % common.size()];
            }
            // Up to 30 members share 141 possible numbers, so names repeat; about one name in
            // eight is cut from the value and may be empty or need escaping.
            std::string name = rng() % 8 ? std::to_string(number(rng)) : value.substr(0, 3);
            members.emplace_back(name, value);
        }
        ASSERT_EQ(render_text_members(members), through_jsoncpp(members)) << "round " << round;
    }
}

}  // namespace
