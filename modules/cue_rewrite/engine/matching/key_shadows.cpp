// Which earlier key left a later one nothing to change on a text.
#include <algorithm>

#include "matching/compiled_rule.h"
#include "matching/std_regex/large_stack.h"

std::vector<KeyShadow> CompiledRule::shadows(std::string_view text, const std::vector<size_t>& candidates) const {
    require_compiled();
    std::vector<KeyShadow> found;
    if (candidates.empty()) {
        return found;
    }
    std::string work(text);
    try {
        find_shadows(work, candidates, found);
        return found;
    } catch (const MatcherStackShortage&) {
    }
    found.clear();
    work.assign(text);
    run_with_large_stack([&] { find_shadows(work, candidates, found); });
    return found;
}

// Applies the keys to `text` in turn; after each change, the candidates that
// would have changed the text before it and no longer would are shadowed by
// it. A candidate whose own turn comes is out of the search.
void CompiledRule::find_shadows(std::string& text, const std::vector<size_t>& candidates,
                                std::vector<KeyShadow>& found) const {
    TextSummary summary;
    summary.assign(text);
    std::vector<size_t> live;
    for (size_t key : candidates) {
        if (entries_[key].would_change(text, summary)) {
            live.push_back(key);
        }
    }
    for (size_t index = 0; !live.empty() && index < entries_.size(); ++index) {
        live.erase(std::remove(live.begin(), live.end(), index), live.end());
        if (live.empty() || !entries_[index].apply(text, summary)) {
            continue;
        }
        summary.assign(text);
        const auto shadowed = [&](size_t key) {
            if (entries_[key].would_change(text, summary)) {
                return false;
            }
            found.push_back({key, index});
            return true;
        };
        live.erase(std::remove_if(live.begin(), live.end(), shadowed), live.end());
    }
    std::sort(found.begin(), found.end(), [](const KeyShadow& a, const KeyShadow& b) { return a.key < b.key; });
}
