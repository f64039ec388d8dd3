// The subset is read as libstdc++'s scanner and compiler read it; whatever
// could be read another way is left to std::regex. Every class (bracket
// expressions, ".", "\w" and the like) is turned into its set of bytes by
// asking std::regex itself which single bytes it matches, so folding, ranges
// over signed bytes and escapes inside brackets come out as libstdc++ has
// them, and the pattern only needs byte ranges.
//
// Two rewrites keep PCRE2's backtracking stack flat over long texts: an
// alternation of single bytes becomes one class, and a repeated capture of
// one class, "(C)*", becomes "(?:C*(C))?", which tries the same counts in
// the same order and captures the same last byte.
#include "matching/pcre2_syntax.h"

#include <bitset>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string_view>
#include <vector>

#include "matching/ascii_bytes.h"

namespace {

using ByteSet = std::bitset<256>;

// A longer key gives nothing before any parsing starts, which bounds the work and the size of the
// node tree.
constexpr size_t kMaxKeyBytes = 16384;
// Counts open groups: 64 nested ones still parse and the 65th throws. The parser, the simplifier
// and the emitter all recurse once per level, so this also bounds their call stack.
constexpr int kMaxDepth = 64;
constexpr int kMaxCount = 65535;  // PCRE2's bound on counted repetitions
// Marks a missing upper bound in Node::max. As it is below every real count, code comparing max
// with a number has to test for it first.
constexpr int kUnbounded = -1;

// Thrown inside the parser for anything outside the subset.
struct Unsupported {};

// The bytes that `expression` (one class) matches as one character.
ByteSet class_bytes(const std::string& expression) {
    ByteSet bytes;
    try {
        const std::regex compiled(expression, std::regex_constants::icase);
        // The loop variable is an int because an unsigned char would never reach 256. The cast to
        // char gives bytes from 0x80 up the sign that std::regex sees in a text, and the length of
        // 1 makes byte 0 a character like the rest.
        for (int byte = 0; byte < 256; ++byte) {
            bytes[static_cast<size_t>(byte)] = std::regex_match(std::string(1, static_cast<char>(byte)), compiled);
        }
    } catch (const std::regex_error&) {
        // The expression was cut out of a larger key, so a refusal here becomes "outside the
        // subset" and pcre2_pattern has a single exception to catch.
        throw Unsupported{};
    }
    return bytes;
}

// The class of ".", "\w" and the like, computed once.
const ByteSet& named_class(char name) {
    static const ByteSet any = class_bytes(".");
    static const ByteSet word = class_bytes("\\w");
    static const ByteSet digit = class_bytes("\\d");
    static const ByteSet space = class_bytes("\\s");
    // The negated classes are complements over all 256 values, so each byte falls in exactly one
    // of "\w" and "\W", and likewise for the other pairs.
    static const ByteSet not_word = ~word;
    static const ByteSet not_digit = ~digit;
    static const ByteSet not_space = ~space;
    switch (name) {
        case 'w':
            return word;
        case 'W':
            return not_word;
        case 'd':
            return digit;
        case 'D':
            return not_digit;
        case 's':
            return space;
        case 'S':
            return not_space;
        default:
            return any;
    }
}

// The byte and, for an ASCII letter, its other case: what icase matches.
ByteSet folded_byte(unsigned char byte) {
    ByteSet bytes;
    bytes[byte] = true;
    const unsigned char lower = fold_ascii(byte);
    bytes[lower] = true;
    // Only letters have a second case. 'K' and 'k' both give the set {'K', 'k'}, while '7' gives
    // {'7'} alone.
    if (lower >= 'a' && lower <= 'z') {
        bytes[lower - 'a' + 'A'] = true;
    }
    return bytes;
}

// Declared ahead because a Node holds Alternatives, which are vectors of vectors of Node.
struct Node;
using Sequence = std::vector<Node>;
using Alternatives = std::vector<Sequence>;

// One term of a sequence together with its own quantifier. `kind` decides which of the other
// fields mean something; min, max and lazy apply to bytes, sets and groups, while an assertion
// keeps the defaults because the parser refuses a quantifier after it.
struct Node {
    enum class Kind { byte, set, group, assertion } kind = Kind::byte;
    unsigned char byte = 0;  // byte
    ByteSet set;             // set
    bool capturing = false;  // group
    Alternatives alternatives;
    char assertion = 0;  // '^', '$', 'b' or 'B'
    int min = 1;
    int max = 1;  // kUnbounded for no upper bound
    bool lazy = false;

    bool single_byte() const { return kind == Kind::byte || kind == Kind::set; }
    // The default of exactly once counts as unquantified, and so does a written "{1}", since both
    // leave min and max at 1.
    bool quantified() const { return min != 1 || max != 1; }
};

// The cast is needed because std::isxdigit is undefined for negative values, which a signed char
// holds from 0x80 up.
bool is_hex(char byte) { return std::isxdigit(static_cast<unsigned char>(byte)) != 0; }
bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// Escapes that stand for one control byte, as libstdc++'s table has them.
int control_escape(char name) {
    switch (name) {
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case '0':
            // Zero is a valid result here, so callers compare with >= 0 and -1 is what means "no
            // such escape".
            return '\0';
        default:
            return -1;
    }
}

// Recursive descent over the key: disjunction splits at "|", sequence collects terms, term reads
// one atom and its quantifier, and group goes back to disjunction. pos_ is the next unread byte
// throughout. Failure is always a thrown Unsupported, so no caller sees a partial tree. The key is
// only viewed and must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view key) : key_(key) {}

    Alternatives parse() {
        Alternatives top = disjunction(0);
        // sequence() stops at ")" without consuming it, so an unmatched one, as in "a)b", leaves
        // bytes unread and is refused here.
        if (pos_ != key_.size()) {
            throw Unsupported{};
        }
        return top;
    }

private:
    bool at_end() const { return pos_ >= key_.size(); }
    char peek() const { return key_[pos_]; }

    Alternatives disjunction(int depth) {
        if (depth > kMaxDepth) {
            throw Unsupported{};
        }
        Alternatives alternatives;
        alternatives.push_back(sequence(depth));
        while (!at_end() && peek() == '|') {
            ++pos_;
            alternatives.push_back(sequence(depth));
        }
        return alternatives;
    }

    // Stops at "|", ")" or the end and leaves that byte for the caller. An empty alternative, such
    // as the second one in "a|", comes back as an empty sequence, which nullable() counts as
    // matching the empty text.
    Sequence sequence(int depth) {
        Sequence terms;
        while (!at_end() && peek() != '|' && peek() != ')') {
            terms.push_back(term(depth));
        }
        return terms;
    }

    // Needs at least one unread byte, which the loop in sequence() guarantees. Assertions return
    // early, past quantifier(); everything else breaks out of the switch to reach it.
    Node term(int depth) {
        Node node;
        const char byte = key_[pos_++];
        switch (byte) {
            case '^':
            case '$':
                node.kind = Node::Kind::assertion;
                node.assertion = byte;
                refuse_quantifier();
                return node;
            case '.':
                node.kind = Node::Kind::set;
                node.set = named_class('.');
                break;
            case '[':
                node.kind = Node::Kind::set;
                node.set = bracket();
                break;
            case '(':
                group(node, depth);
                break;
            case '\\':
                if (escape(node)) {
                    refuse_quantifier();
                    return node;
                }
                break;
            case '\0':
            case '*':
            case '+':
            case '?':
            case '{':
            case '}':
            case ']':
            case ')':
            case '|':
                // A quantifier sign arriving here has no atom before it, as in "*a" or "(+)"; a
                // brace or bracket here is outside its construct.
                throw Unsupported{};
            default:
                node.byte = static_cast<unsigned char>(byte);
                break;
        }
        quantifier(node);
        return node;
    }

    void group(Node& node, int depth) {
        node.kind = Node::Kind::group;
        node.capturing = true;
        if (!at_end() && peek() == '?') {
            // compare() clips at the end of the key, so a key ending in "(?" is unequal and
            // refused rather than read past its end.
            if (key_.compare(pos_, 2, "?:") != 0) {
                throw Unsupported{};  // lookaheads
            }
            pos_ += 2;
            node.capturing = false;
        }
        // The nested call returns at ")" or at the end of the key; the check below tells the two
        // apart, so "(a" is refused.
        node.alternatives = disjunction(depth + 1);
        if (at_end() || peek() != ')') {
            throw Unsupported{};
        }
        ++pos_;
    }

    // An escape after the backslash; true for an assertion.
    bool escape(Node& node) {
        if (at_end()) {
            throw Unsupported{};
        }
        const char name = key_[pos_++];
        if (name == 'b' || name == 'B') {
            node.kind = Node::Kind::assertion;
            node.assertion = name;
            return true;
        }
        // std::strchr also finds the terminating zero of its list, so without the first test a NUL
        // byte would pass as a class name.
        if (name != '\0' && std::strchr("dDsSwW", name) != nullptr) {
            node.kind = Node::Kind::set;
            node.set = named_class(name);
        } else if (control_escape(name) >= 0) {
            // "\0" followed by a digit, as in "\01", could be read as a longer number, so only a
            // lone "\0" is taken as the zero byte.
            if (name == '0' && !at_end() && is_digit(peek())) {
                throw Unsupported{};
            }
            node.byte = static_cast<unsigned char>(control_escape(name));
        } else if (name == 'x') {
            if (pos_ + 2 > key_.size() || !is_hex(key_[pos_]) || !is_hex(key_[pos_ + 1])) {
                throw Unsupported{};
            }
            // Both digits were checked above, so std::stoi cannot throw, and two hex digits give
            // at most 255, which fits the byte.
            node.byte = static_cast<unsigned char>(std::stoi(std::string(key_.substr(pos_, 2)), nullptr, 16));
            pos_ += 2;
        } else if (is_ascii_punctuation(name)) {
            node.byte = static_cast<unsigned char>(name);
        } else {
            throw Unsupported{};  // back-references, "\c", "\u", escaped letters and other bytes
        }
        return false;
    }

    // A bracket expression after its "[": its bytes as std::regex matches them.
    ByteSet bracket() {
        // term() has already consumed the "[", so one step back gives the start of the text handed
        // to class_bytes() at the end.
        const size_t open = pos_ - 1;
        // A "^" is only stepped over: the negation stays in the text that std::regex compiles.
        // This loop works out no bytes itself, it just finds the closing bracket and refuses
        // doubtful syntax.
        if (!at_end() && peek() == '^') {
            ++pos_;
        }
        while (true) {
            if (at_end()) {
                throw Unsupported{};
            }
            const char byte = key_[pos_++];
            // A "]" closes the expression even as its first byte, so "[]a]" is read as "[]" and
            // then "a]", whose stray "]" term() refuses. A literal one has to be written "\]",
            // which the escape branch below steps over.
            if (byte == ']') {
                break;
            }
            if (byte == '[' || byte == '\0') {
                throw Unsupported{};  // class names, collating elements
            }
            if (byte != '\\') {
                continue;
            }
            if (at_end()) {
                throw Unsupported{};
            }
            const char name = key_[pos_++];
            if (name == 'x') {
                if (pos_ + 2 > key_.size() || !is_hex(key_[pos_]) || !is_hex(key_[pos_ + 1])) {
                    throw Unsupported{};
                }
                // Skips the two digits as one unit with their "\x", so the scan resumes after the
                // whole escape.
                pos_ += 2;
            } else if (name == '\0' || (std::strchr("dDsSwWfnrtvb0", name) == nullptr && !is_ascii_punctuation(name)) ||
                       (name == '0' && !at_end() && is_digit(peek()))) {
                throw Unsupported{};
            }
        }
        return class_bytes(std::string(key_.substr(open, pos_ - open)));
    }

    void refuse_quantifier() const {
        if (!at_end() && std::strchr("*+?{", peek()) != nullptr) {
            throw Unsupported{};
        }
    }

    int count() {
        const size_t start = pos_;
        while (!at_end() && is_digit(peek())) {
            ++pos_;
        }
        // At most five digits keeps the value at or below 99999, so std::stoi cannot overflow
        // before the kMaxCount test. Leading zeros use up digits: "00002" is read as 2 and
        // "000002" is refused.
        if (pos_ == start || pos_ - start > 5) {
            throw Unsupported{};
        }
        const int value = std::stoi(std::string(key_.substr(start, pos_ - start)));
        if (value > kMaxCount) {
            throw Unsupported{};
        }
        return value;
    }

    // Starts from min = max = 1 and changes only what the sign implies: "+" keeps min at 1 and "?"
    // keeps max at 1. With no quantifier next, the node and pos_ stay as they are.
    void quantifier(Node& node) {
        if (at_end()) {
            return;
        }
        switch (peek()) {
            case '*':
                node.min = 0;
                node.max = kUnbounded;
                ++pos_;
                break;
            case '+':
                node.max = kUnbounded;
                ++pos_;
                break;
            case '?':
                node.min = 0;
                ++pos_;
                break;
            case '{':
                ++pos_;
                node.min = count();
                node.max = node.min;
                if (!at_end() && peek() == ',') {
                    ++pos_;
                    // "{2,5}" gives 2 and 5, "{2,}" gives 2 and kUnbounded, and "{2}" keeps the
                    // max copied from min above.
                    node.max = !at_end() && is_digit(peek()) ? count() : kUnbounded;
                }
                // kUnbounded is -1, so it has to be set apart before comparing max with min;
                // otherwise "{2,}" would look like a reversed range such as "{3,2}".
                if (at_end() || peek() != '}' || (node.max != kUnbounded && node.max < node.min)) {
                    throw Unsupported{};
                }
                ++pos_;
                break;
            default:
                return;
        }
        if (!at_end() && peek() == '?') {
            node.lazy = true;
            ++pos_;
        }
        refuse_quantifier();
    }

    std::string_view key_;
    size_t pos_ = 0;
};

// Declared ahead because it and atom_nullable() call each other for nested groups.
bool nullable(const Alternatives& alternatives);

// Whether the node, without its own quantifier, can match the empty text.
bool atom_nullable(const Node& node) {
    switch (node.kind) {
        case Node::Kind::group:
            return nullable(node.alternatives);
        case Node::Kind::assertion:
            // An assertion consumes nothing, so a group such as "(\b)" counts as able to match the
            // empty text.
            return true;
        default:
            return false;
    }
}

bool nullable(const Alternatives& alternatives) {
    for (const Sequence& sequence : alternatives) {
        // Starts true, so an empty sequence is nullable. In "a*b?" both terms have min 0 and it
        // stays true; in "a*b" the "b" makes it false.
        bool all = true;
        for (const Node& node : sequence) {
            all = all && (node.min == 0 || atom_nullable(node));
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// The bytes of a single-byte node, as icase matches them.
ByteSet bytes_of(const Node& node) { return node.kind == Node::Kind::set ? node.set : folded_byte(node.byte); }

// One class for a group whose every alternative is one unquantified byte or class.
void merge_alternation(Node& node) {
    ByteSet merged;
    for (const Sequence& sequence : node.alternatives) {
        // One unsuitable alternative leaves the whole group as it was. With one byte in each,
        // whichever alternative matches consumes the same single byte, so their order carries no
        // meaning and a set can stand for them.
        if (sequence.size() != 1 || !sequence[0].single_byte() || sequence[0].quantified()) {
            return;
        }
        merged |= bytes_of(sequence[0]);
    }
    Node set;
    set.kind = Node::Kind::set;
    set.set = merged;
    // A capturing group has to stay, as its number and captured text are part of the result; only
    // its body becomes the set. A plain group disappears and hands its quantifier to the set:
    // "(?:a|b)+" becomes "[\x41-\x42\x61-\x62]+".
    if (node.capturing) {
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
    if (node.kind != Node::Kind::group || !node.capturing || node.lazy || (node.max != kUnbounded && node.max < 2) ||
        node.alternatives.size() != 1 || node.alternatives[0].size() != 1 || !node.alternatives[0][0].single_byte() ||
        node.alternatives[0][0].quantified()) {
        return;
    }
    // Copies are taken because `node` is overwritten at the end. The checks above ensure that
    // `last` has no quantifier of its own, so the capture holds exactly one byte.
    Node last = node.alternatives[0][0];
    Node run = last;
    // "(a){2,5}" becomes "(?:a{1,4}(a))": the run takes one repetition fewer at both ends and the
    // capture supplies the last one.
    run.min = node.min == 0 ? 0 : node.min - 1;
    run.max = node.max == kUnbounded ? kUnbounded : node.max - 1;
    Node capture;
    capture.kind = Node::Kind::group;
    capture.capturing = true;
    capture.alternatives = {{last}};
    Node outer;
    outer.kind = Node::Kind::group;
    outer.alternatives = {{run, capture}};
    // With min 0 the run may already be empty but the capture still needs a byte, so the whole
    // pair is made optional to allow zero repetitions and leave the capture unset.
    if (node.min == 0) {
        outer.min = 0;
    }
    node = outer;
}

void simplify(Alternatives& alternatives) {
    for (Sequence& sequence : alternatives) {
        for (Node& node : sequence) {
            if (node.kind != Node::Kind::group) {
                continue;
            }
            // Inner groups go first, so that "((?:a|b))*" has its body reduced to one set by the
            // time the outer group is looked at.
            simplify(node.alternatives);
            // Covers every quantifier whose max is not 1, "{0}" included. "(a*)?" passes, since it
            // runs its body at most once, while "(a*)*" is refused.
            if (node.max != 1 && atom_nullable(node)) {
                // libstdc++ lets a repetition match the empty text twice at
                // one position and PCRE2 once: the captures can differ.
                throw Unsupported{};
            }
            // Merging has to come before flattening: "(a|b)*" has two alternatives, which
            // flatten_repeated_capture() declines, but once merged its body is one set and
            // qualifies. A plain group that merging turned into a set is declined there by its
            // kind.
            merge_alternation(node);
            flatten_repeated_capture(node);
        }
    }
}

void emit_byte(std::string& out, unsigned char byte) {
    // Only letters and digits go out bare, so no byte of the key can act as a PCRE2 metacharacter:
    // "." is written "\x2e". Two hex digits are always printed, so a following literal "a" is not
    // taken into the escape.
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
        out += static_cast<char>(byte);
        return;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

void emit_set(std::string& out, const ByteSet& set) {
    // "[]" would not be an empty class in PCRE2, where a "]" right after "[" is a literal. The
    // complement of all 256 bytes is a class that matches nothing.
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
        // Extends the run as far as neighbouring bytes are set, with the bound tested first so
        // that the bitset is not indexed at 256. The digits come out as "[\x30-\x39]", and 'A'
        // with 'a' as "[\x41\x61]".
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
    // Returning here also drops the lazy mark of "a{1}?", which changes nothing as there is only
    // one count to try.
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
        // This test has to come before the two below, which would print kUnbounded as the number
        // -1.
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
            out += node.capturing ? "(" : "(?:";
            emit(out, node.alternatives);
            out += ')';
            break;
        case Node::Kind::assertion:
            // PCRE2's own "$" may also match before a final newline, whereas "\z" holds at the
            // very end only.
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

// Parses, simplifies and emits in that order; simplify() can still refuse a key that parsed. Only
// Unsupported turns into an empty result, so something like a failed allocation reaches the
// caller.
std::optional<std::string> pcre2_pattern(const std::string& key) {
    if (key.size() > kMaxKeyBytes) {
        return std::nullopt;
    }
    try {
        Alternatives top = Parser(key).parse();
        simplify(top);
        std::string out;
        emit(out, top);
        return out;
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}
