// The "$" escapes of format_default: "$$", "$&", "$`", "$'", "$n" and "$nn";
// any other "$" is copied and so is the byte after it.
#include "matching/match_format.h"

namespace {

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

// Parses the format once into pieces, so that append only walks them for each match.
MatchFormat::MatchFormat(const std::string& format, size_t groups) {
    size_t pos = 0;
    while (pos < format.size()) {
        size_t dollar = format.find('$', pos);
        if (dollar == std::string::npos) {
            break;
        }
        add_literal(std::string_view(format).substr(pos, dollar - pos));
        size_t next = dollar + 1;
        if (next == format.size()) {
            add_literal("$");
        } else if (format[next] == '$') {
            add_literal("$");
            ++next;
        } else if (format[next] == '&') {
            pieces_.push_back({Part::Group, {}, 0});
            ++next;
        } else if (format[next] == '`') {
            pieces_.push_back({Part::Prefix, {}, 0});
            ++next;
        } else if (format[next] == '\'') {
            pieces_.push_back({Part::Suffix, {}, 0});
            ++next;
        } else if (is_digit(format[next])) {
            // A second digit is taken whenever there is one, whatever `groups` is: with 3 groups
            // "$12" gives nothing, not group 1 followed by "2", and "$012" is group 1 followed by
            // "2".
            size_t number = static_cast<size_t>(format[next++] - '0');
            if (next < format.size() && is_digit(format[next])) {
                number = number * 10 + static_cast<size_t>(format[next++] - '0');
            }
            // Group 0 is the whole match; groups the expression lacks give nothing.
            if (number <= groups) {
                pieces_.push_back({Part::Group, {}, number});
            }
        } else {
            // `next` stays on the byte after the "$", so the following round or the tail copies it
            // as ordinary text.
            add_literal("$");
        }
        pos = next;
    }
    // `pos` is at most the format's size, so the substr is valid, and empty when an escape ended
    // the format.
    add_literal(std::string_view(format).substr(pos));
}

void MatchFormat::add_literal(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    // Neighbouring literals are joined: "a$$b" arrives as "a", "$" and "b" but is kept as the one
    // piece "a$b".
    if (!pieces_.empty() && pieces_.back().part == Part::Literal) {
        pieces_.back().literal += bytes;
    } else {
        pieces_.push_back({Part::Literal, std::string(bytes), 0});
    }
}

void MatchFormat::append(std::string& out, std::string_view text, size_t prefix_begin, size_t match_begin,
                         size_t match_end) const {
    // Only the whole match is known here, so pieces for group 1 and up append nothing.
    const size_t spans[] = {match_begin, match_end};
    append(out, text, prefix_begin, spans, 1);
}

void MatchFormat::append(std::string& out, std::string_view text, size_t prefix_begin,
                         const std::vector<size_t>& spans) const {
    append(out, text, prefix_begin, spans.data(), spans.size() / 2);
}

// `spans` must hold at least the whole match's pair, which is read unchecked.
void MatchFormat::append(std::string& out, std::string_view text, size_t prefix_begin, const size_t* spans,
                         size_t pairs) const {
    const size_t match_begin = spans[0];
    const size_t match_end = spans[1];
    for (const Piece& piece : pieces_) {
        switch (piece.part) {
            case Part::Literal:
                out += piece.literal;
                break;
            case Part::Group:
                // Both tests guard the reads below: the first keeps the index inside `spans`, the
                // second keeps npos from reaching substr, which would throw.
                if (piece.group < pairs && spans[2 * piece.group] != std::string::npos) {
                    const size_t begin = spans[2 * piece.group];
                    out += text.substr(begin, spans[2 * piece.group + 1] - begin);
                }
                break;
            case Part::Prefix:
                // Needs prefix_begin <= match_begin, or the length wraps. With the previous match
                // ending at 2 and this one starting at 5, bytes 2 to 4 are copied.
                out += text.substr(prefix_begin, match_begin - prefix_begin);
                break;
            case Part::Suffix:
                // Runs to the end of the whole text, not just to the next match.
                out += text.substr(match_end);
                break;
        }
    }
}
