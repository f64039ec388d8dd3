// A small conservative reading of the expression: within each alternative, a
// run of ordinary bytes that no quantifier follows must match consecutively,
// and so must one of the alternatives of a group that cannot be skipped.
// Classes, assertions, lookaheads and escapes other than escaped punctuation
// end a run; anything unusual gives up.
#include "matching/required_literal.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "matching/ascii_bytes.h"

namespace {

// Deeper groups are not looked into (they end a run like any other atom).
constexpr int kMaxGroupDepth = 8;

// Escapes that stand for one byte class or assertion and consume nothing more.
bool is_single_escape(char byte) { return byte != '\0' && std::strchr("bBdDsSwWfnrtv", byte) != nullptr; }

// Whether the interval "{min}", "{min,}" or "{min,max}" whose inside is
// `bounds` asks for at least one repetition.
bool has_positive_minimum(std::string_view bounds) {
    const std::string_view minimum = bounds.substr(0, bounds.find_first_not_of("0123456789"));
    return minimum.find_first_not_of('0') != std::string_view::npos;
}

// Whether the quantifier at `pos`, if any, lets the atom before it be absent.
bool optional_atom(std::string_view pattern, size_t pos) {
    if (pos >= pattern.size()) {
        return false;
    }
    if (pattern[pos] == '*' || pattern[pos] == '?') {
        return true;
    }
    if (pattern[pos] != '{') {
        return false;
    }
    const size_t close = pattern.find('}', pos);
    return close == std::string_view::npos || !has_positive_minimum(pattern.substr(pos + 1, close - pos - 1));
}

// The position after the bracket expression opening at `open`, or nothing
// for nested '[' (collating and class names) or a missing end.
std::optional<size_t> skip_bracket(std::string_view pattern, size_t open) {
    size_t pos = open + 1;
    if (pos < pattern.size() && pattern[pos] == '^') {
        ++pos;
    }
    while (pos < pattern.size()) {
        const char byte = pattern[pos];
        if (byte == ']') {
            return pos + 1;  // in ECMAScript even a leading ']' closes
        }
        if (byte == '[') {
            return std::nullopt;
        }
        pos += byte == '\\' ? 2 : 1;
    }
    return std::nullopt;
}

// The position after the group opening at `open`, or nothing when unbalanced.
std::optional<size_t> skip_group(std::string_view pattern, size_t open) {
    int depth = 0;
    size_t pos = open;
    while (pos < pattern.size()) {
        const char byte = pattern[pos];
        if (byte == '\\') {
            pos += 2;
        } else if (byte == '[') {
            std::optional<size_t> after = skip_bracket(pattern, pos);
            if (!after) {
                return std::nullopt;
            }
            pos = *after;
        } else {
            depth += byte == '(' ? 1 : byte == ')' ? -1 : 0;
            ++pos;
            if (depth == 0) {
                return pos;
            }
        }
    }
    return std::nullopt;
}

// The literals one alternative requires: the candidate (a run, or a group's
// "one of these") whose shortest literal is longest.
class BranchRequirement {
public:
    void add_byte(char byte) { run_ += byte; }
    void end_run() {
        if (!run_.empty()) {
            add_candidate({run_});
        }
        run_.clear();
    }
    // A quantifier applies to the last byte only, which may then be absent
    // (minimum 0) or repeated: the run keeps it once at most, and ends.
    void quantify_last(bool at_least_once) {
        if (!run_.empty() && !at_least_once) {
            run_.pop_back();
        }
        end_run();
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

std::vector<std::string> analyse(std::string_view pattern, int depth);

// What the group at [open, after) requires when it cannot be skipped.
std::vector<std::string> group_requirement(std::string_view pattern, size_t open, size_t after, int depth) {
    std::string_view inner = pattern.substr(open + 1, after - open - 2);
    if (inner.substr(0, 2) == "?:") {
        inner.remove_prefix(2);
    } else if (!inner.empty() && inner[0] == '?') {
        return {};  // lookaheads match nothing themselves
    }
    if (depth >= kMaxGroupDepth || optional_atom(pattern, after)) {
        return {};
    }
    return analyse(inner, depth + 1);
}

// Unfolded literals, one set for the whole expression; empty when nothing is
// certain.
std::vector<std::string> analyse(std::string_view pattern, int depth) {
    std::vector<std::string> literals;
    BranchRequirement branch;
    size_t pos = 0;
    while (pos < pattern.size()) {
        const char byte = pattern[pos];
        if (byte == '|') {
            std::vector<std::string> required = branch.finish();
            if (required.empty()) {
                return {};
            }
            literals.insert(literals.end(), required.begin(), required.end());
            branch = BranchRequirement();
            ++pos;
        } else if (byte == '\\') {
            if (pos + 1 == pattern.size()) {
                return {};
            }
            const char escaped = pattern[pos + 1];
            if (is_ascii_punctuation(escaped)) {
                branch.add_byte(escaped);
            } else if (is_single_escape(escaped)) {
                branch.end_run();
            } else {
                return {};  // back-references, \x, \u, \c, \0 and the like
            }
            pos += 2;
        } else if (byte == '*' || byte == '+' || byte == '?') {
            branch.quantify_last(byte == '+');
            ++pos;
        } else if (byte == '{') {
            const size_t close = pattern.find('}', pos);
            if (close == std::string_view::npos) {
                return {};
            }
            branch.quantify_last(has_positive_minimum(pattern.substr(pos + 1, close - pos - 1)));
            pos = close + 1;
        } else if (byte == '[') {
            std::optional<size_t> after = skip_bracket(pattern, pos);
            if (!after) {
                return {};
            }
            branch.end_run();
            pos = *after;
        } else if (byte == '(') {
            std::optional<size_t> after = skip_group(pattern, pos);
            if (!after) {
                return {};
            }
            branch.end_run();
            branch.add_candidate(group_requirement(pattern, pos, *after, depth));
            pos = *after;
        } else if (byte == ')') {
            return {};
        } else {
            if (byte == '.' || byte == '^' || byte == '$' || byte == ']' || byte == '}' || byte == '\0') {
                branch.end_run();
            } else {
                branch.add_byte(byte);
            }
            ++pos;
        }
    }
    std::vector<std::string> required = branch.finish();
    if (required.empty()) {
        return {};
    }
    literals.insert(literals.end(), required.begin(), required.end());
    return literals;
}

}  // namespace

std::vector<std::string> required_literals(const std::string& pattern) {
    std::vector<std::string> literals = analyse(pattern, 0);
    for (std::string& literal : literals) {
        literal = fold_ascii(literal);
    }
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    return literals;
}
