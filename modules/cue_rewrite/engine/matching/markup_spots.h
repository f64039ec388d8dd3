// Where markup stood in a text that a rule sees without it. Each piece of
// markup is a spot of the plain text: the bytes that stand in for it (a line
// break, a character; often none). A match is replaced only when it lies
// between spots: it may touch a spot but neither cover part of its stand-in
// nor have an empty spot strictly inside. Replacements move the spots.
#pragma once

#include <cstddef>
#include <vector>

class MarkupSpots {
public:
    struct Spot {
        size_t begin;  // the stand-in's range in the plain text
        size_t end;
    };

    // Adds the next spot; spots come in order and do not overlap, and no two
    // empty spots share a place.
    void add(size_t begin, size_t end) { spots_.push_back({begin, end}); }
    const std::vector<Spot>& spots() const { return spots_; }
    bool empty() const { return spots_.empty(); }

    // Whether the match text[begin, end) may be replaced.
    bool allows(size_t begin, size_t end) const;

    // One key's pass over a plain text of `text_size` bytes: the matches it
    // replaced, in order, then finish_pass moves the spots to where the
    // replacements put them. An empty match at an empty spot goes after the
    // markup (with the text that follows), or before it at the text's end.
    void start_pass(size_t text_size);
    void replaced(size_t begin, size_t end, size_t replacement_size);
    void finish_pass();
    // How many matches the last pass replaced.
    size_t replaced_count() const { return matches_.size(); }

private:
    struct Replaced {
        size_t begin;
        size_t end;
        size_t size;
    };
    bool goes_before(const Replaced& match, const Spot& spot) const;

    std::vector<Spot> spots_;
    std::vector<Replaced> matches_;
    size_t text_size_ = 0;
};
