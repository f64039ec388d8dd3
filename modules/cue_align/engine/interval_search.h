// Internal: the pieces of the interval index, with the tolerance given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cue_align.h"

// Stable sort by start: records with equal starts keep their given order.
void sort_by_start(std::vector<IntervalVar>& records);

// The overlap query over a track sorted by start, given as the starts and
// the ends of its records in that order. Candidates start within
// [start_q - margin, end_q + margin]; a candidate is accepted when its
// overlap with that span is at least half its own length or half the length
// of [start_q, end_q]. Returns the positions of the accepted records,
// ascending.
std::vector<std::size_t> overlapping_positions(const std::vector<int32_t>& start_times,
                                               const std::vector<int32_t>& end_times, int32_t start_q, int32_t end_q,
                                               int32_t margin);
