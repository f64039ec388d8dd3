/*
 * Stops at the first span whose end precedes its start and reports its zero-based position with
 * both times; zero-length spans and an empty vector pass.
 */
#include "span_checks.h"

#include <stdexcept>
#include <string>

namespace cue_sync {

void check_spans(const std::vector<Span>& spans, const char* track) {
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (spans[k].end < spans[k].start) {
            throw std::invalid_argument(std::string(track) + ": cue " + std::to_string(k) + " ends before it starts (" +
                                        std::to_string(spans[k].start) + " to " + std::to_string(spans[k].end) +
                                        " ms)");
        }
    }
}

}  // namespace cue_sync
