// A conservative reading of the key's tree: within each alternative, a run of
// bytes that no quantifier repeats or skips must match consecutively, and so
// must one of the alternatives of a group that cannot be skipped. Classes,
// assertions, lookaheads and back-references end a run; a quantifier lets
// its atom be absent (minimum 0) or repeated, so a byte counts once at most
// and ends the run.
#include "matching/prefilter/required_literal.h"

#include <algorithm>

#include "matching/ascii_bytes.h"

namespace {

// The literals one alternative requires: the candidate (a run, or a group's
// "one of these") whose shortest literal is longest.
class BranchRequirement {
public:
    void add_byte(unsigned char byte) { run_ += static_cast<char>(byte); }
    void end_run() {
        if (!run_.empty()) {
            add_candidate({run_});
        }
        run_.clear();
    }
    void add_candidate(std::vector<std::string> literals) {
        if (shortest(literals) > shortest(best_)) {
            best_ = std::move(literals);
        }
    }
    std::vector<std::string> finish() {
        end_run();
        return std::move(best_);
    }

private:
    static size_t shortest(const std::vector<std::string>& literals) {
        size_t length = literals.empty() ? 0 : std::string::npos;
        for (const std::string& literal : literals) {
            length = std::min(length, literal.size());
        }
        return length;
    }

    std::string run_;
    std::vector<std::string> best_;
};

std::vector<std::string> analyse(const KeyAlternatives& alternatives);

void add_node(BranchRequirement& branch, const KeyNode& node) {
    const bool present = node.min > 0;
    if (node.kind == KeyNode::Kind::byte) {
        if (present) {
            branch.add_byte(node.byte);
        }
        if (node.quantified()) {
            branch.end_run();
        }
        return;
    }
    branch.end_run();
    if (node.kind == KeyNode::Kind::group && !node.lookahead() && present) {
        branch.add_candidate(analyse(node.alternatives));
    }
}

// Unfolded literals, one set for the whole expression; empty when nothing is
// certain.
std::vector<std::string> analyse(const KeyAlternatives& alternatives) {
    std::vector<std::string> literals;
    for (const KeySequence& sequence : alternatives) {
        BranchRequirement branch;
        for (const KeyNode& node : sequence) {
            add_node(branch, node);
        }
        std::vector<std::string> required = branch.finish();
        if (required.empty()) {
            return {};
        }
        literals.insert(literals.end(), required.begin(), required.end());
    }
    return literals;
}

}  // namespace

std::vector<std::string> required_literals(const std::string& pattern) {
    std::optional<KeyAlternatives> tree = parse_key(pattern);
    return tree ? required_literals(*tree) : std::vector<std::string>{};
}

std::vector<std::string> required_literals(const KeyAlternatives& tree) {
    std::vector<std::string> literals = analyse(tree);
    for (std::string& literal : literals) {
        literal = fold_ascii(literal);
    }
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    return literals;
}
