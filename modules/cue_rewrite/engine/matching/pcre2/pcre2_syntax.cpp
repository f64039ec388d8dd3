// The key is read by key_syntax.h, every class as a set of bytes, so the
// pattern only needs byte ranges.
//
// Two rewrites keep PCRE2's backtracking stack flat over long texts: an
// alternation of single bytes becomes one class, and a repeated capture of
// one class, "(C)*", becomes "(?:C*(C))?", which tries the same counts in
// the same order and captures the same last byte.
//
// Lookaheads: libstdc++ runs a lookahead as a search of its own that starts
// where the lookahead stands, with the outer search's flags. So "^" and "\b"
// inside one see that position as a text start; after an empty match, when
// the outer search asks for a non-empty one, so does the lookahead; and
// captures a lookahead made stay when the search backtracks past it. A
// lookahead is translated only when none of that can show: no "^", "\b",
// "\B" or capture inside, and a body that cannot match the empty text.
#include "matching/pcre2/pcre2_syntax.h"

#include <cstdio>
#include <string_view>

#include "matching/ascii_bytes.h"
#include "matching/key_syntax.h"

namespace {

constexpr size_t kMaxKeyBytes = 16384;

using Node = KeyNode;
using Sequence = KeySequence;
using Alternatives = KeyAlternatives;

// Thrown for a tree this translation does not serve.
struct Unsupported {};

// The byte and, for an ASCII letter, its other case: what icase matches.
ByteSet folded_byte(unsigned char byte) {
    ByteSet bytes;
    bytes[byte] = true;
    const unsigned char lower = fold_ascii(byte);
    bytes[lower] = true;
    if (lower >= 'a' && lower <= 'z') {
        bytes[lower - 'a' + 'A'] = true;
    }
    return bytes;
}

// The bytes of a single-byte node, as icase matches them.
ByteSet bytes_of(const Node& node) { return node.kind == Node::Kind::set ? node.set : folded_byte(node.byte); }

// One class for a group whose every alternative is one unquantified byte or class.
void merge_alternation(Node& node) {
    if (node.lookahead()) {
        return;
    }
    ByteSet merged;
    for (const Sequence& sequence : node.alternatives) {
        if (sequence.size() != 1 || !sequence[0].single_byte() || sequence[0].quantified()) {
            return;
        }
        merged |= bytes_of(sequence[0]);
    }
    Node set;
    set.kind = Node::Kind::set;
    set.set = merged;
    if (node.group == Node::Group::capturing) {
        node.alternatives = {{set}};
    } else {
        set.min = node.min;
        set.max = node.max;
        set.lazy = node.lazy;
        node = set;
    }
}

// "(C){m,n}" (greedy, n > 1) as "(?:C{m-1,n-1}(C))" or, for m = 0,
// "(?:C{0,n-1}(C))?".
void flatten_repeated_capture(Node& node) {
    if (node.kind != Node::Kind::group || node.group != Node::Group::capturing || node.lazy ||
        (node.max != kUnbounded && node.max < 2) || node.alternatives.size() != 1 || node.alternatives[0].size() != 1 ||
        !node.alternatives[0][0].single_byte() || node.alternatives[0][0].quantified()) {
        return;
    }
    Node last = node.alternatives[0][0];
    Node run = last;
    run.min = node.min == 0 ? 0 : node.min - 1;
    run.max = node.max == kUnbounded ? kUnbounded : node.max - 1;
    Node capture;
    capture.kind = Node::Kind::group;
    capture.alternatives = {{last}};
    Node outer;
    outer.kind = Node::Kind::group;
    outer.group = Node::Group::plain;
    outer.alternatives = {{run, capture}};
    if (node.min == 0) {
        outer.min = 0;
    }
    node = outer;
}

// Whether anything inside `alternatives` would show the lookahead quirks.
bool shows_lookahead_quirks(const Alternatives& alternatives) {
    for (const Sequence& sequence : alternatives) {
        for (const Node& node : sequence) {
            const bool quirk = node.kind == Node::Kind::assertion ? node.assertion != '$'
                               : node.kind == Node::Kind::group
                                   ? node.group == Node::Group::capturing || shows_lookahead_quirks(node.alternatives)
                                   : false;
            if (quirk) {
                return true;
            }
        }
    }
    return false;
}

void simplify(Alternatives& alternatives) {
    for (Sequence& sequence : alternatives) {
        for (Node& node : sequence) {
            if (node.kind == Node::Kind::stray) {
                throw Unsupported{};  // left to std::regex, which reads it as it likes
            }
            if (node.kind != Node::Kind::group) {
                continue;
            }
            if (node.stacked ||
                (node.lookahead() && (nullable(node.alternatives) || shows_lookahead_quirks(node.alternatives)))) {
                throw Unsupported{};
            }
            simplify(node.alternatives);
            if (node.max != 1 && atom_nullable(node)) {
                // libstdc++ lets a repetition match the empty text twice at
                // one position and PCRE2 once: the captures can differ.
                throw Unsupported{};
            }
            merge_alternation(node);
            flatten_repeated_capture(node);
        }
    }
}

void emit_byte(std::string& out, unsigned char byte) {
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
        out += static_cast<char>(byte);
        return;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

void emit_set(std::string& out, const ByteSet& set) {
    if (set.none()) {
        out += "[^\\x00-\\xff]";
        return;
    }
    out += '[';
    for (size_t byte = 0; byte < 256;) {
        if (!set[byte]) {
            ++byte;
            continue;
        }
        size_t last = byte;
        while (last + 1 < 256 && set[last + 1]) {
            ++last;
        }
        char hex[16];
        if (last == byte) {
            std::snprintf(hex, sizeof hex, "\\x%02zx", byte);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02zx-\\x%02zx", byte, last);
        }
        out += hex;
        byte = last + 1;
    }
    out += ']';
}

void emit(std::string& out, const Alternatives& alternatives);

void emit_quantifier(std::string& out, const Node& node) {
    if (!node.quantified()) {
        return;
    }
    if (node.min == 0 && node.max == kUnbounded) {
        out += '*';
    } else if (node.min == 1 && node.max == kUnbounded) {
        out += '+';
    } else if (node.min == 0 && node.max == 1) {
        out += '?';
    } else if (node.max == kUnbounded) {
        out += '{' + std::to_string(node.min) + ",}";
    } else if (node.min == node.max) {
        out += '{' + std::to_string(node.min) + '}';
    } else {
        out += '{' + std::to_string(node.min) + ',' + std::to_string(node.max) + '}';
    }
    if (node.lazy) {
        out += '?';
    }
}

void emit_node(std::string& out, const Node& node) {
    switch (node.kind) {
        case Node::Kind::byte:
            emit_byte(out, node.byte);
            break;
        case Node::Kind::set:
            emit_set(out, node.set);
            break;
        case Node::Kind::group:
            out += node.group == Node::Group::capturing   ? "("
                   : node.group == Node::Group::plain     ? "(?:"
                   : node.group == Node::Group::lookahead ? "(?="
                                                          : "(?!";
            emit(out, node.alternatives);
            out += ')';
            break;
        case Node::Kind::backref:
            out += "\\g{" + std::to_string(node.backref) + '}';
            break;
        case Node::Kind::stray:
            throw Unsupported{};
        case Node::Kind::assertion:
            out += node.assertion == '^'   ? "\\A"
                   : node.assertion == '$' ? "\\z"
                   : node.assertion == 'b' ? "\\b"
                                           : "\\B";
            break;
    }
    emit_quantifier(out, node);
}

void emit(std::string& out, const Alternatives& alternatives) {
    for (size_t i = 0; i < alternatives.size(); ++i) {
        if (i > 0) {
            out += '|';
        }
        for (const Node& node : alternatives[i]) {
            emit_node(out, node);
        }
    }
}

}  // namespace

std::optional<std::string> pcre2_pattern(const std::string& key) {
    std::optional<KeyAlternatives> tree = parse_key(key);
    return tree ? pcre2_pattern(key, *tree) : std::nullopt;
}

std::optional<std::string> pcre2_pattern(const std::string& key, KeyAlternatives tree) {
    if (key.size() > kMaxKeyBytes) {
        return std::nullopt;
    }
    try {
        simplify(tree);
        std::string out;
        emit(out, tree);
        return out;
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}
