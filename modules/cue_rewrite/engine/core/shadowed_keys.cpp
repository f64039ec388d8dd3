// The keys that an earlier key left nothing to change in a file's cues.
#include <map>
#include <set>
#include <utility>

#include "subtitle_rewrite.h"

namespace {

// The keys that matched nothing, in application order.
std::vector<size_t> unmatched(const std::vector<KeyCount>& counts, size_t keys) {
    std::vector<bool> matched(keys, false);
    for (const KeyCount& count : counts) {
        matched[count.index] = true;
    }
    std::vector<size_t> indices;
    for (size_t index = 0; index < keys; ++index) {
        if (!matched[index]) {
            indices.push_back(index);
        }
    }
    return indices;
}

}  // namespace

std::vector<ShadowedKey> shadowed_keys(const std::vector<CueRewrite>& cues, const std::vector<KeyCount>& counts,
                                       Markup markup, const CompiledRule& rule) {
    const std::vector<size_t> candidates = unmatched(counts, rule.size());
    std::map<std::pair<size_t, size_t>, size_t> cues_of;  // (key, by) -> cues
    std::set<std::pair<size_t, size_t>> in_cue;
    std::string piece;
    for (const CueRewrite& cue : cues) {
        if (cue.before.empty() || candidates.empty()) {
            continue;
        }
        in_cue.clear();
        for (const TextPiece& each : split_markup(cue.before, markup)) {
            if (each.markup) {
                continue;
            }
            piece.assign(cue.before, each.begin, each.end - each.begin);
            for (const KeyShadow& shadow : rule.shadows(piece, candidates)) {
                in_cue.emplace(shadow.key, shadow.by);
            }
        }
        for (const auto& pair : in_cue) {
            ++cues_of[pair];
        }
    }
    std::vector<ShadowedKey> shadowed;
    for (const auto& [pair, count] : cues_of) {
        shadowed.push_back({pair.first, pair.second, count});
    }
    return shadowed;
}
