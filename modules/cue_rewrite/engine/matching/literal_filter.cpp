// Pairs are hashed into 4096 bits: a collision only lets a text through to
// the real search, it never rules a match out.
#include "matching/literal_filter.h"

#include <algorithm>

#include "matching/ascii_fold.h"

namespace {

// Single bytes keep bits 0 to 255 to themselves, so no two of them collide.
uint16_t byteBit(unsigned char folded) { return folded; }

// Pairs take bits 256 to 4351. The factor makes order count: "ab" gives 97 * 131 + 98 = 12805,
// masked to 517, so bit 773, while "ba" gives bit 903.
uint16_t pairBit(unsigned char first, unsigned char second) {
    return static_cast<uint16_t>(256 + ((first * 131u + second) & 4095u));
}

}  // namespace

LiteralSignature::LiteralSignature(std::string_view foldedLiteral) {
    if (foldedLiteral.size() == 1) {
        bits_[count_++] = byteBit(static_cast<unsigned char>(foldedLiteral[0]));
        return;
    }
    // An empty literal would wrap the subtraction; it gets no bits instead.
    const size_t pairs = foldedLiteral.size() < 2 ? 0 : foldedLiteral.size() - 1;
    const size_t wanted = std::min(pairs, bits_.size());
    // With 10 pairs and room for 4, n * 9 / 3 picks 0, 3, 6 and 9. A single wanted pair is handled
    // apart, as wanted - 1 would divide by zero.
    for (size_t n = 0; n < wanted; ++n) {
        // The first and last pairs and evenly spaced ones between.
        const size_t i = wanted == 1 ? 0 : n * (pairs - 1) / (wanted - 1);
        bits_[count_++] =
            pairBit(static_cast<unsigned char>(foldedLiteral[i]), static_cast<unsigned char>(foldedLiteral[i + 1]));
    }
}

void TextSummary::assign(std::string_view text) {
    words_.fill(0);
    unsigned char previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char folded = foldAscii(static_cast<unsigned char>(text[i]));
        uint16_t bit = byteBit(folded);
        words_[bit >> 6] |= uint64_t{1} << (bit & 63);
        // The first byte has no predecessor; pairing it with the initial 0 would record a pair the
        // text lacks.
        if (i > 0) {
            bit = pairBit(previous, folded);
            words_[bit >> 6] |= uint64_t{1} << (bit & 63);
        }
        previous = folded;
    }
}

bool containsFolded(std::string_view text, std::string_view foldedLiteral) {
    if (foldedLiteral.size() > text.size()) {
        return false;
    }
    // The length check above keeps this from wrapping. An empty literal is found at 0, even in an
    // empty text.
    const size_t last = text.size() - foldedLiteral.size();
    for (size_t pos = 0; pos <= last; ++pos) {
        size_t i = 0;
        while (i < foldedLiteral.size() &&
               foldAscii(static_cast<unsigned char>(text[pos + i])) == static_cast<unsigned char>(foldedLiteral[i])) {
            ++i;
        }
        if (i == foldedLiteral.size()) {
            return true;
        }
    }
    return false;
}
