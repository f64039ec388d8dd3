// Replacement formats expanded as std::match_results::format does with
// format_default, for expressions that have no groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class MatchFormat {
public:
    explicit MatchFormat(const std::string& format);

    // Appends the format for the match text[match_begin, match_end); `prefix_begin`
    // is where the previous match ended (0 for the first), as regex_replace
    // reports the prefix.
    void append(std::string& out, std::string_view text, size_t prefix_begin, size_t match_begin,
                size_t match_end) const;

private:
    enum class Part { Literal, Match, Prefix, Suffix };
    struct Piece {
        Part part;
        std::string literal;
    };
    void add_literal(std::string_view bytes);

    std::vector<Piece> pieces_;
};
