// Replacement formats expanded as std::match_results::format does with
// format_default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class MatchFormat {
public:
    // For an expression with `groups` capture groups: "$n" and "$nn" name
    // one of them, or stand for nothing.
    explicit MatchFormat(const std::string& format, size_t groups = 0);

    // Appends the format for the match text[match_begin, match_end); `prefix_begin`
    // is where the previous match ended (0 for the first), as regex_replace
    // reports the prefix.
    void append(std::string& out, std::string_view text, size_t prefix_begin, size_t match_begin,
                size_t match_end) const;

    // The same for a match whose `spans` are start and end of the whole match
    // and of each group (std::string::npos for a group that took no part).
    void append(std::string& out, std::string_view text, size_t prefix_begin, const std::vector<size_t>& spans) const;

private:
    enum class Part { Literal, Group, Prefix, Suffix };
    struct Piece {
        Part part;
        std::string literal;
        size_t group = 0;  // 0: the whole match
    };
    void append(std::string& out, std::string_view text, size_t prefix_begin, const size_t* spans, size_t pairs) const;
    void add_literal(std::string_view bytes);

    std::vector<Piece> pieces_;
};
