// The walk of libstdc++'s regex_iterator: after a match, the next search
// starts where it ended, with the byte before it available to "\b" and "^"
// no longer matching; after an empty match, first a non-empty match at the
// same place is tried, then the search goes on one byte further. Until the
// first search that has a byte before it, the subject starts at the search
// position, which is how libstdc++ sees it: a text start for "^" and "\b".
#include "matching/pcre2/pcre2_replace.h"

#include <string_view>
#include <vector>

#include "matching/match_splice.h"
#include "text/utf8_check.h"
#include "words/words_error.h"

namespace {

// The start of `bytes`, quoted, cut at a character boundary; bytes that are
// not UTF-8 are shown in hexadecimal, so the message stays UTF-8.
std::string excerpt(const std::string& bytes) {
    constexpr size_t kShown = 60;
    size_t cut = bytes.size();
    if (cut > kShown) {
        cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
            --cut;
        }
    }
    std::string shown = quoted_key(bytes.substr(0, cut));
    if (first_invalid_utf8(shown) != std::string::npos) {
        static const char kHex[] = "0123456789abcdef";
        std::string escaped;
        for (char byte : shown) {
            const unsigned char c = static_cast<unsigned char>(byte);
            if (c < 0x80) {
                escaped += byte;
            } else {
                escaped += "\\x";
                escaped += kHex[c >> 4];
                escaped += kHex[c & 15];
            }
        }
        shown.swap(escaped);
    }
    return shown + (cut < bytes.size() ? "..." : "");
}

class MatchWalk {
public:
    MatchWalk(const std::string& text, const Pcre2Key& key, const std::string& pattern)
        : text_(text), key_(key), pattern_(pattern) {}

    // The next match, its spans relative to the text in `spans`; false at the end.
    bool next() {
        if (!started_) {
            started_ = true;
            return search(0, false);
        }
        const size_t begin = spans_[0];
        const size_t end = spans_[1];
        size_t start = end;
        if (begin == end) {
            if (end == text_.size()) {
                return false;
            }
            if (search(end, true)) {
                return true;
            }
            ++start;
        }
        previous_available_ = true;
        return search(start, false);
    }

    const std::vector<size_t>& spans() const { return spans_; }

private:
    bool search(size_t start, bool continuous) {
        const size_t base = previous_available_ ? 0 : start;
        const std::string_view subject = std::string_view(text_).substr(base);
        switch (key_.search(subject, start - base, continuous, spans_)) {
            case Pcre2Key::Outcome::no_match:
                return false;
            case Pcre2Key::Outcome::limit:
                throw MatchLimitReached("The regular expression " + excerpt(pattern_) +
                                        " reached its match limit on the text " + excerpt(text_) + " (" +
                                        std::to_string(text_.size()) + " bytes): it backtracks too much there");
            case Pcre2Key::Outcome::match:
                break;
        }
        if (base != 0) {
            for (size_t& offset : spans_) {
                if (offset != std::string::npos) {
                    offset += base;
                }
            }
        }
        return true;
    }

    const std::string& text_;
    const Pcre2Key& key_;
    const std::string& pattern_;
    std::vector<size_t> spans_;
    bool started_ = false;
    bool previous_available_ = false;
};

}  // namespace

bool replace_pcre2_matches(const std::string& text, const Pcre2Key& key, const std::string& pattern,
                           const MatchFormat& format, std::string& out, MarkupSpots* spots) {
    MatchWalk walk(text, key, pattern);
    if (!walk.next()) {
        return false;
    }
    MatchSplice splice(text, out, spots);
    do {
        const std::vector<size_t>& spans = walk.spans();
        if (splice.allows(spans[0], spans[1])) {
            splice.start(spans[0]);
            format.append(out, text, splice.previous_end(), spans);
            splice.finish(spans[1]);
        } else {
            splice.skip(spans[1]);
        }
    } while (walk.next());
    return splice.close();
}

size_t count_pcre2_matches(const std::string& text, const Pcre2Key& key, const std::string& pattern) {
    MatchWalk walk(text, key, pattern);
    size_t count = 0;
    while (walk.next()) {
        ++count;
    }
    return count;
}
