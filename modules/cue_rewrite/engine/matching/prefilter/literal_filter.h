// A cheap exact test of whether a text can contain a literal (ASCII case
// ignored): a per-text set of folded bytes and byte pairs rules most
// literals out with a few bit tests before any search.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Some of the bits that a text must hold to contain a folded literal: a few,
// spread over the literal and kept inline, decide almost every text.
class LiteralSignature {
public:
    explicit LiteralSignature(std::string_view folded_literal);

private:
    friend class TextSummary;
    std::array<uint16_t, 4> bits_{};
    size_t count_ = 0;
};

// The folded bytes and (hashed) folded byte pairs of one text.
class TextSummary {
public:
    void assign(std::string_view text);
    // False only when the text cannot contain the literal.
    bool may_contain(const LiteralSignature& signature) const {
        for (size_t i = 0; i < signature.count_; ++i) {
            const uint16_t bit = signature.bits_[i];
            if (!(words_[bit >> 6] & (uint64_t{1} << (bit & 63)))) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<uint64_t, 68> words_{};  // 256 byte bits, then 4096 pair bits
};

// Whether `text` contains `folded_literal`, ASCII case ignored.
bool contains_folded(std::string_view text, std::string_view folded_literal);
