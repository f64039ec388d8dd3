// The reader follows libstdc++'s scanner and compiler; whatever could be read
// another way gives nothing. Every class is turned into its set of bytes by
// asking std::regex itself which single bytes it matches, so folding, ranges
// over signed bytes, escapes inside brackets, "\cX" (the byte X in libstdc++)
// and "\uXXXX" (cut to a byte) come out as libstdc++ has them.
#include "matching/key_syntax.h"

#include <cctype>
#include <cstring>
#include <regex>
#include <string_view>

#include "matching/ascii_bytes.h"

namespace {

// The top level is depth 0 and each open group adds one, so 64 nested groups are read and a 65th
// is refused. This bounds the recursion from group back into disjunction.
constexpr int kMaxDepth = 64;
constexpr int kMaxCount = 65535;  // PCRE2's bound on counted repetitions

// Thrown inside the reader for anything it does not follow.
struct Unsupported {};

// The bytes that `expression` (one class) matches as one character.
ByteSet class_bytes(const std::string& expression) {
    ByteSet bytes;
    try {
        // The class is compiled as it stands in the key, then tried on one-byte strings. Since
        // regex_match must consume the whole string, a bit is set only when the class matches
        // exactly that byte; with icase, "[a-c]" also sets the bits of A, B and C.
        const std::regex compiled(expression, std::regex_constants::icase);
        for (int byte = 0; byte < 256; ++byte) {
            bytes[static_cast<size_t>(byte)] = std::regex_match(std::string(1, static_cast<char>(byte)), compiled);
        }
    } catch (const std::regex_error&) {
        // An expression std::regex refuses, such as "[z-a]", joins the reader's own failures here,
        // so parse_key returns nothing instead of letting a regex_error out.
        throw Unsupported{};
    }
    return bytes;
}

// The class of ".", "\w" and the like, computed once.
const ByteSet& named_class(char name) {
    // Each class_bytes call runs 256 matches, hence the statics: they are filled on the first
    // call, which the language makes safe when several threads arrive together, and are read-only
    // afterwards. The negated classes are complements, so "\w" and "\W" together cover each byte
    // exactly once.
    static const ByteSet any = class_bytes(".");
    static const ByteSet word = class_bytes("\\w");
    static const ByteSet digit = class_bytes("\\d");
    static const ByteSet space = class_bytes("\\s");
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

// The cast matters for bytes of 128 and up: where char is signed they are negative, and isxdigit
// is undefined for such values.
bool is_hex(char byte) { return std::isxdigit(static_cast<unsigned char>(byte)) != 0; }
bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// Escapes that stand for one control byte, as libstdc++'s table has them.
int control_escape(char name) {
    // The result is an int so that -1 can mean "no control escape" while "\0" still yields the
    // valid value 0; callers must test for >= 0, not for non-zero.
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
            return '\0';
        default:
            return -1;
    }
}

// A recursive-descent reader over one cursor: disjunction splits at "|", sequence collects terms,
// and term reads an atom with its quantifiers, coming back to disjunction through group. The
// cursor only moves forward, and a failure throws Unsupported, which drops the partly built tree.
// An instance is good for one parse, because pos_ is not reset.
class Parser {
public:
    explicit Parser(std::string_view key) : key_(key) {}

    KeyAlternatives parse() {
        KeyAlternatives top = disjunction(0);
        // The top-level disjunction also stops at a ")" that no group opened: "a)" ends with the
        // cursor at 1 of 2 and is refused here.
        if (pos_ != key_.size()) {
            throw Unsupported{};
        }
        return top;
    }

private:
    bool at_end() const { return pos_ >= key_.size(); }
    char peek() const { return key_[pos_]; }
    bool at_quantifier() const { return !at_end() && std::strchr("*+?{", peek()) != nullptr; }

    KeyAlternatives disjunction(int depth) {
        if (depth > kMaxDepth) {
            throw Unsupported{};
        }
        KeyAlternatives alternatives;
        // One sequence is added before any "|" is looked for, so the result is never empty: an
        // empty key gives one empty sequence, and "a||b" gives three, the middle one empty.
        alternatives.push_back(sequence(depth));
        while (!at_end() && peek() == '|') {
            ++pos_;
            alternatives.push_back(sequence(depth));
        }
        return alternatives;
    }

    KeySequence sequence(int depth) {
        KeySequence terms;
        // The "|" or ")" is left unread for the caller: disjunction consumes the first, group the
        // second.
        while (!at_end() && peek() != '|' && peek() != ')') {
            terms.push_back(term(depth));
        }
        return terms;
    }

    KeyNode term(int depth) {
        KeyNode node;
        const char byte = key_[pos_++];
        switch (byte) {
            case '^':
            case '$':
                node.kind = KeyNode::Kind::assertion;
                node.assertion = byte;
                // Returning before quantifiers() keeps min and max at 1 for assertions, so "^*"
                // gives nothing rather than a repeated assertion. Lookaheads and the "\b" kind are
                // handled the same way below.
                refuse_quantifier();
                return node;
            case '.':
                node.kind = KeyNode::Kind::set;
                node.set = named_class('.');
                break;
            case '[':
                node.kind = KeyNode::Kind::set;
                node.set = bracket();
                break;
            case '(':
                group(node, depth);
                if (node.lookahead()) {
                    refuse_quantifier();
                    return node;
                }
                break;
            case '\\':
                if (escape(node)) {
                    refuse_quantifier();
                    return node;
                }
                break;
            case ']':
            case '}':
                // Kept apart from an ordinary byte so that users of the tree can tell an unescaped
                // bracket from an escaped one: "\]" becomes a byte node, and single_byte() is
                // false for a stray.
                node.kind = KeyNode::Kind::stray;
                node.set = class_bytes(std::string(1, byte));
                break;
            case '\0':
            case '*':
            case '+':
            case '?':
            case '{':
            case ')':
            case '|':
                throw Unsupported{};
            default:
                // Terms are bytes, not characters. A two-byte UTF-8 letter becomes two nodes, and
                // a quantifier after it repeats just the second byte.
                node.byte = static_cast<unsigned char>(byte);
                break;
        }
        quantifiers(node);
        return node;
    }

    void group(KeyNode& node, int depth) {
        node.kind = KeyNode::Kind::group;
        node.group = KeyNode::Group::capturing;
        if (!at_end() && peek() == '?') {
            // substr stops at the end of the key, so a key ending in "(?" yields "?" alone,
            // matches none of the openings and is refused without reading past the end.
            const std::string_view opening = key_.substr(pos_, 2);
            if (opening == "?:") {
                node.group = KeyNode::Group::plain;
            } else if (opening == "?=") {
                node.group = KeyNode::Group::lookahead;
            } else if (opening == "?!") {
                node.group = KeyNode::Group::negative_lookahead;
            } else {
                throw Unsupported{};
            }
            pos_ += 2;
        }
        node.alternatives = disjunction(depth + 1);
        if (at_end() || peek() != ')') {
            throw Unsupported{};
        }
        ++pos_;
    }

    // The text of "\cX" or "\uXXXX" from its letter at `pos_`, consumed.
    std::string letter_escape() {
        // The cursor is on the letter, so one back is the backslash. The returned text includes it
        // and can be compiled as an expression by itself; bracket_escape calls this just to move
        // the cursor.
        const size_t start = pos_ - 1;
        const char name = key_[pos_++];
        if (name == 'c') {
            if (at_end() || peek() == '\0') {
                throw Unsupported{};
            }
            ++pos_;
        } else {
            for (int i = 0; i < 4; ++i, ++pos_) {
                if (at_end() || !is_hex(peek())) {
                    throw Unsupported{};
                }
            }
        }
        return std::string(key_.substr(start, pos_ - start));
    }

    // An escape after the backslash; true for an assertion.
    bool escape(KeyNode& node) {
        if (at_end()) {
            throw Unsupported{};
        }
        const char name = key_[pos_];
        if (name == 'c' || name == 'u') {
            node.kind = KeyNode::Kind::set;
            // letter_escape expects the cursor still on the letter, which is why this case comes
            // before the step past the name below.
            node.set = class_bytes(letter_escape());
            return false;
        }
        ++pos_;
        if (name == 'b' || name == 'B') {
            node.kind = KeyNode::Kind::assertion;
            node.assertion = name;
            return true;
        }
        // strchr also finds the terminator of its string, so a zero byte has to be excluded first.
        if (name != '\0' && std::strchr("dDsSwW", name) != nullptr) {
            node.kind = KeyNode::Kind::set;
            node.set = named_class(name);
        } else if (control_escape(name) >= 0) {
            // "\0" followed by another digit could be read as a longer number, so "\01" is refused
            // instead of becoming a zero byte and a "1".
            if (name == '0' && !at_end() && is_digit(peek())) {
                throw Unsupported{};
            }
            node.byte = static_cast<unsigned char>(control_escape(name));
        } else if (name == 'x') {
            // The length test comes first and guards both index reads. Exactly two digits are
            // taken: "\x414" is the byte 65 followed by a plain "4".
            if (pos_ + 2 > key_.size() || !is_hex(key_[pos_]) || !is_hex(key_[pos_ + 1])) {
                throw Unsupported{};
            }
            node.byte = static_cast<unsigned char>(std::stoi(std::string(key_.substr(pos_, 2)), nullptr, 16));
            pos_ += 2;
        } else if (is_digit(name)) {
            backref(node);
        } else if (is_ascii_punctuation(name)) {
            node.byte = static_cast<unsigned char>(name);
        } else {
            throw Unsupported{};  // escaped letters and other bytes
        }
        return false;
    }

    // A back-reference: every digit after the backslash is its number.
    void backref(KeyNode& node) {
        // The first digit is already consumed, so the number starts one back; "\12" is group 12,
        // not group 1 and a "2". At most five digits are accepted, which keeps stoi within int.
        const size_t start = pos_ - 1;
        while (!at_end() && is_digit(peek())) {
            ++pos_;
        }
        if (pos_ - start > 5) {
            throw Unsupported{};
        }
        node.kind = KeyNode::Kind::backref;
        node.backref = static_cast<size_t>(std::stoi(std::string(key_.substr(start, pos_ - start))));
    }

    // A bracket expression after its "[": its bytes as std::regex matches them.
    ByteSet bracket() {
        // The loop just looks for the closing "]", stepping over escapes so that "\]" does not end
        // the class. What the class means is left to class_bytes, which gets the text from "["
        // through "]".
        const size_t open = pos_ - 1;
        if (!at_end() && peek() == '^') {
            ++pos_;
        }
        while (true) {
            if (at_end()) {
                throw Unsupported{};
            }
            const char byte = key_[pos_++];
            if (byte == ']') {
                break;
            }
            if (byte == '[' || byte == '\0') {
                throw Unsupported{};  // class names, collating elements
            }
            if (byte == '\\') {
                bracket_escape();
            }
        }
        return class_bytes(std::string(key_.substr(open, pos_ - open)));
    }

    // Consumes an escape inside brackets, after its backslash.
    void bracket_escape() {
        if (at_end()) {
            throw Unsupported{};
        }
        const char name = key_[pos_];
        if (name == 'c' || name == 'u') {
            letter_escape();
            return;
        }
        ++pos_;
        if (name == 'x') {
            if (pos_ + 2 > key_.size() || !is_hex(key_[pos_]) || !is_hex(key_[pos_ + 1])) {
                throw Unsupported{};
            }
            // This only validates and skips. Letters outside the list are refused, "\B" among
            // them, and so are the digits 1 to 9, which have no back-reference meaning inside
            // brackets.
            pos_ += 2;
        } else if (name == '\0' || (std::strchr("dDsSwWfnrtvb0", name) == nullptr && !is_ascii_punctuation(name)) ||
                   (name == '0' && !at_end() && is_digit(peek()))) {
            throw Unsupported{};
        }
    }

    void refuse_quantifier() const {
        if (at_quantifier()) {
            throw Unsupported{};
        }
    }

    int count() {
        const size_t start = pos_;
        while (!at_end() && is_digit(peek())) {
            ++pos_;
        }
        // Five digits at most keep stoi from overflowing, and the bound is tested afterwards:
        // "000003" fails here for its length, 99999 fails below for its value.
        if (pos_ == start || pos_ - start > 5) {
            throw Unsupported{};
        }
        const int value = std::stoi(std::string(key_.substr(start, pos_ - start)));
        if (value > kMaxCount) {
            throw Unsupported{};
        }
        return value;
    }

    // The quantifiers after an atom: each one after the first repeats what
    // the ones before it made, as libstdc++ stacks them.
    void quantifiers(KeyNode& node) {
        if (!at_quantifier()) {
            return;
        }
        quantifier(node);
        while (at_quantifier()) {
            KeyNode outer;
            outer.kind = KeyNode::Kind::group;
            outer.group = KeyNode::Group::plain;
            outer.stacked = true;
            // The node built so far moves inside the new group, which then takes its place in the
            // caller's reference. For "a+*", the "a" keeps min 1 without an upper bound, and the
            // group around it gets min 0 from the "*".
            outer.alternatives = {{std::move(node)}};
            node = std::move(outer);
            quantifier(node);
        }
    }

    void quantifier(KeyNode& node) {
        switch (peek()) {
            case '*':
                node.min = 0;
                node.max = kUnbounded;
                ++pos_;
                break;
            case '+':
                // Each case sets only what differs from a fresh node's min 1 and max 1, so
                // quantifier() must be given a node that has not been quantified yet.
                node.max = kUnbounded;
                ++pos_;
                break;
            case '?':
                node.min = 0;
                ++pos_;
                break;
            default:
                ++pos_;
                node.min = count();
                node.max = node.min;
                if (!at_end() && peek() == ',') {
                    ++pos_;
                    // "{3}" gives 3 and 3, "{2,}" gives 2 and no bound, and "{,5}" is refused
                    // because count() needs a digit.
                    node.max = !at_end() && is_digit(peek()) ? count() : kUnbounded;
                }
                // kUnbounded is -1, so it must be ruled out before comparing with min; otherwise
                // "{2,}" would look like a reversed range such as "{5,2}".
                if (at_end() || peek() != '}' || (node.max != kUnbounded && node.max < node.min)) {
                    throw Unsupported{};
                }
                ++pos_;
                break;
        }
        if (!at_end() && peek() == '?') {
            node.lazy = true;
            ++pos_;
        }
    }

    std::string_view key_;
    size_t pos_ = 0;
};

}  // namespace

// Only Unsupported becomes an empty result; other exceptions, such as a failed allocation, reach
// the caller. An empty key is not a failure: it gives one empty sequence.
std::optional<KeyAlternatives> parse_key(const std::string& key) {
    try {
        return Parser(key).parse();
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}

bool atom_nullable(const KeyNode& node) {
    switch (node.kind) {
        case KeyNode::Kind::group:
            // Calls back into nullable for the group's content, so the two functions walk nested
            // groups together. The node's own min is left to the caller.
            return node.lookahead() || nullable(node.alternatives);
        case KeyNode::Kind::assertion:
        case KeyNode::Kind::backref:
            return true;
        default:
            return false;
    }
}

bool nullable(const KeyAlternatives& alternatives) {
    for (const KeySequence& sequence : alternatives) {
        bool all = true;
        for (const KeyNode& node : sequence) {
            // A sequence can be empty only if each of its nodes can: "a*b?" qualifies, "a*b" does
            // not. An empty sequence keeps the initial true, so "a|" is nullable.
            all = all && (node.min == 0 || atom_nullable(node));
        }
        if (all) {
            return true;
        }
    }
    return false;
}
