// Pairs are hashed into 4096 bits: a collision only lets a text through to
// the real search, it never rules a match out.
#include "matching/prefilter/literal_filter.h"

#include <algorithm>

#include "matching/ascii_bytes.h"

namespace {

// A literal's signature and a text's summary number their bits through the same two functions, so
// every bit in the signature is set in the summary of a text that contains the literal;
// contains_folded gives the exact answer for the rest.
uint16_t byte_bit(unsigned char folded) { return folded; }

// Pair bits run from 256 to 4351, the last bit of the 68 words. For "ab", 97 * 131 + 98 = 12805,
// masked to 517, gives bit 773.
uint16_t pair_bit(unsigned char first, unsigned char second) {
    return static_cast<uint16_t>(256 + ((first * 131u + second) & 4095u));
}

}  // namespace

LiteralSignature::LiteralSignature(std::string_view folded_literal) {
    if (folded_literal.size() == 1) {
        bits_[count_++] = byte_bit(static_cast<unsigned char>(folded_literal[0]));
        return;
    }
    const size_t pairs = folded_literal.size() < 2 ? 0 : folded_literal.size() - 1;
    const size_t wanted = std::min(pairs, bits_.size());
    // With 10 pairs, the four picks are 0, 3, 6 and 9. An empty literal picks none, so may_contain
    // is true for it.
    for (size_t n = 0; n < wanted; ++n) {
        // The first and last pairs and evenly spaced ones between.
        const size_t i = wanted == 1 ? 0 : n * (pairs - 1) / (wanted - 1);
        bits_[count_++] =
            pair_bit(static_cast<unsigned char>(folded_literal[i]), static_cast<unsigned char>(folded_literal[i + 1]));
    }
}

void TextSummary::assign(std::string_view text) {
    words_.fill(0);
    unsigned char previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char folded = fold_ascii(static_cast<unsigned char>(text[i]));
        uint16_t bit = byte_bit(folded);
        words_[bit >> 6] |= uint64_t{1} << (bit & 63);
        if (i > 0) {
            bit = pair_bit(previous, folded);
            words_[bit >> 6] |= uint64_t{1} << (bit & 63);
        }
        previous = folded;
    }
}

bool contains_folded(std::string_view text, std::string_view folded_literal) {
    if (folded_literal.size() > text.size()) {
        return false;
    }
    // The size check above keeps this subtraction from wrapping; an empty literal is found at
    // position 0.
    const size_t last = text.size() - folded_literal.size();
    for (size_t pos = 0; pos <= last; ++pos) {
        size_t i = 0;
        while (i < folded_literal.size() &&
               fold_ascii(static_cast<unsigned char>(text[pos + i])) == static_cast<unsigned char>(folded_literal[i])) {
            ++i;
        }
        if (i == folded_literal.size()) {
            return true;
        }
    }
    return false;
}
