// A key compiled by PCRE2 (8-bit code units, JIT where the platform has one),
// searched with bounded work: a match limit that grows with the subject, and
// a backtracking stack (JIT) or heap (interpreter) of bounded size. One
// compiled key may be searched from several threads at the same time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

class Pcre2Key {
public:
    // The key compiled from a pattern of pcre2_syntax.h; null when PCRE2
    // refuses it. Compiled caseless (ASCII letters only, by the built-in
    // tables), without UTF or Unicode properties, "$" at the very end only.
    static std::unique_ptr<Pcre2Key> compile(const std::string& pattern);
    ~Pcre2Key();
    Pcre2Key(const Pcre2Key&) = delete;
    Pcre2Key& operator=(const Pcre2Key&) = delete;

    // Capture groups, not counting the whole match.
    size_t groups() const { return groups_; }

    enum class Outcome { match, no_match, limit };

    // Searches `subject` from `start`; with `continuous`, only a non-empty
    // match starting at `start`. On a match, `spans` holds the start and end
    // of the match and of each group, relative to `subject`, std::string::npos
    // for a group that took no part. `limit` when the search would take more
    // steps or backtracking memory than its bound: the key backtracks beyond
    // reason over this subject.
    Outcome search(std::string_view subject, size_t start, bool continuous, std::vector<size_t>& spans) const;

private:
    Pcre2Key(pcre2_real_code_8* code, size_t groups) : code_(code), groups_(groups) {}

    pcre2_real_code_8* code_;
    size_t groups_;
};
