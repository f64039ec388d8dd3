// Markup spots of a plain text, moved along as keys replace matches.
#include "matching/markup_spots.h"

#include <algorithm>

// Spots are ordered and disjoint, so their ends ascend: the first spot that
// ends after `begin` is the only one that can reach into the match.
bool MarkupSpots::allows(size_t begin, size_t end) const {
    auto spot = std::upper_bound(spots_.begin(), spots_.end(), begin,
                                 [](size_t position, const Spot& each) { return position < each.end; });
    return spot == spots_.end() || spot->begin >= end;
}

void MarkupSpots::start_pass(size_t text_size) {
    matches_.clear();
    text_size_ = text_size;
}

void MarkupSpots::replaced(size_t begin, size_t end, size_t replacement_size) {
    matches_.push_back({begin, end, replacement_size});
}

bool MarkupSpots::goes_before(const Replaced& match, const Spot& spot) const {
    if (match.end != spot.begin) {
        return match.end < spot.begin;
    }
    const bool empty_at_empty_spot = match.begin == match.end && spot.begin == spot.end;
    return !empty_at_empty_spot || spot.begin == text_size_;
}

void MarkupSpots::finish_pass() {
    if (matches_.empty()) {
        return;
    }
    size_t next = 0;
    size_t grown = 0;  // bytes the replacements before the spot added
    size_t shrunk = 0;  // and removed
    for (Spot& spot : spots_) {
        while (next < matches_.size() && goes_before(matches_[next], spot)) {
            grown += matches_[next].size;
            shrunk += matches_[next].end - matches_[next].begin;
            ++next;
        }
        spot.begin = spot.begin + grown - shrunk;
        spot.end = spot.end + grown - shrunk;
    }
}
