// The "$" escapes of format_default: "$$", "$&", "$`", "$'", "$n" and "$nn";
// any other "$" is copied and so is the byte after it.
#include "matching/match_format.h"

namespace {

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

MatchFormat::MatchFormat(const std::string& format) {
    size_t pos = 0;
    while (pos < format.size()) {
        size_t dollar = format.find('$', pos);
        if (dollar == std::string::npos) {
            break;
        }
        addLiteral(std::string_view(format).substr(pos, dollar - pos));
        size_t next = dollar + 1;
        if (next == format.size()) {
            addLiteral("$");
        } else if (format[next] == '$') {
            addLiteral("$");
            ++next;
        } else if (format[next] == '&') {
            pieces_.push_back({Part::Match, {}});
            ++next;
        } else if (format[next] == '`') {
            pieces_.push_back({Part::Prefix, {}});
            ++next;
        } else if (format[next] == '\'') {
            pieces_.push_back({Part::Suffix, {}});
            ++next;
        } else if (isDigit(format[next])) {
            int number = format[next++] - '0';
            if (next < format.size() && isDigit(format[next])) {
                number = number * 10 + (format[next++] - '0');
            }
            // Group 0 is the whole match; higher groups do not exist and give nothing.
            if (number == 0) {
                pieces_.push_back({Part::Match, {}});
            }
        } else {
            addLiteral("$");
        }
        pos = next;
    }
    addLiteral(std::string_view(format).substr(pos));
}

void MatchFormat::addLiteral(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (!pieces_.empty() && pieces_.back().part == Part::Literal) {
        pieces_.back().literal += bytes;
    } else {
        pieces_.push_back({Part::Literal, std::string(bytes)});
    }
}

void MatchFormat::append(std::string& out, std::string_view text, size_t prefixBegin, size_t matchBegin,
                         size_t matchEnd) const {
    for (const Piece& piece : pieces_) {
        switch (piece.part) {
            case Part::Literal:
                out += piece.literal;
                break;
            case Part::Match:
                out += text.substr(matchBegin, matchEnd - matchBegin);
                break;
            case Part::Prefix:
                out += text.substr(prefixBegin, matchBegin - prefixBegin);
                break;
            case Part::Suffix:
                out += text.substr(matchEnd);
                break;
        }
    }
}
