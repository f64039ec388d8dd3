// Internal: the intersection search with the tolerance given.
#pragma once

#include <cstdint>
#include <vector>

#include "cue_align.h"

IntersectionPositions find_intersection_positions_with_margin(const std::vector<CueSpan>& set_a,
                                                              const std::vector<CueSpan>& set_b, int32_t margin);
