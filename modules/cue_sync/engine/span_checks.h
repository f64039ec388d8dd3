// Validation of the spans a caller hands in.
#pragma once

#include <vector>

#include "cue_sync.h"

namespace cue_sync {

// Throws std::invalid_argument naming `track` and the position of the first
// span that ends before it starts.
void check_spans(const std::vector<Span>& spans, const char* track);

}  // namespace cue_sync
