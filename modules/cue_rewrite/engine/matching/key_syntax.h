// A key read as libstdc++'s std::regex (ECMAScript, icase) reads it, into a
// tree that the PCRE2 translation and the literal prefilter both work from.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <vector>

using ByteSet = std::bitset<256>;

constexpr int kUnbounded = -1;

struct KeyNode;
using KeySequence = std::vector<KeyNode>;
using KeyAlternatives = std::vector<KeySequence>;

struct KeyNode {
    enum class Kind {
        byte,       // one byte (and its other ASCII case)
        set,        // one byte of `set`
        stray,      // a "]" or "}" outside its construct: one byte of `set`
        group,      // `alternatives`
        assertion,  // '^', '$', 'b' or 'B'
        backref,    // group `backref`
    } kind = Kind::byte;
    enum class Group { capturing, plain, lookahead, negative_lookahead } group = Group::capturing;
    unsigned char byte = 0;
    ByteSet set;
    KeyAlternatives alternatives;
    char assertion = 0;
    size_t backref = 0;
    int min = 1;
    int max = 1;  // kUnbounded for no upper bound
    bool lazy = false;
    // A group made for a quantifier that follows another ("a+*" is "(?:a+)*").
    bool stacked = false;

    bool single_byte() const { return kind == Kind::byte || kind == Kind::set; }
    bool quantified() const { return min != 1 || max != 1; }
    bool lookahead() const {
        return kind == Kind::group && (group == Group::lookahead || group == Group::negative_lookahead);
    }
};

// The tree of `key`, a key std::regex accepts; nothing when the key uses
// syntax this reader does not follow (class names and collating elements in
// brackets, escaped letters without a meaning, counts beyond 65535, nesting
// beyond 64 groups, a zero byte) or that std::regex would refuse. Classes
// ("[...]", ".", "\w", "\cX", "\uXXXX" and the like) hold the bytes std::regex
// itself matches with them, one byte at a time.
std::optional<KeyAlternatives> parse_key(const std::string& key);

// Whether the alternatives can match the empty text (assertions, lookaheads
// and back-references count as empty).
bool nullable(const KeyAlternatives& alternatives);
// Whether the node, without its own quantifier, can match the empty text.
bool atom_nullable(const KeyNode& node);
