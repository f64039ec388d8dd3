// The record-copying forms of the pairing and of the index queries, with the
// tolerance given. The Python modules do not call them.
#pragma once

#include <cstdint>
#include <vector>

#include "cue_align.h"

std::vector<MatchesVar> find_intersections_with_margin(const std::vector<IntervalVar>& set_a,
                                                       const std::vector<IntervalVar>& set_b, int32_t margin);

// The same query over `data`, sorted by start, whose starts in the same order
// are `start_times`, returning copies of the accepted records.
std::vector<IntervalVar> find_overlapping_in(const std::vector<IntervalVar>& data,
                                             const std::vector<int32_t>& start_times, int32_t start_q, int32_t end_q,
                                             int32_t margin);
