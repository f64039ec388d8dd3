// Word lists: the words file, read with one of two error policies, and word
// lists given in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "words/replacement_text.h"
#include "words/word_map.h"

// What reading a words file does with a file it cannot take.
enum class WordsPolicy {
    // The rewriting modes': std::runtime_error "Failed to open replacement
    // words file" when it is not a readable regular file; otherwise jsoncpp's
    // own exceptions pass on (the reader's error report, its nesting limit of
    // 1000 levels, a top-level value that is neither an object nor null, a
    // member value that is an array or an object).
    lenient,
    // Rules checked as a whole: WordsError labelled with words_file_source,
    // with the operating system's reason when the file cannot be read, the
    // reader's first error with its line and column (text after the
    // top-level object among them), a comment or a trailing comma (which
    // JSON has not), the kind of a top-level value that is not
    // an object, or (naming the key) the kind of a member value that is an
    // array or an object, an empty key or a key given twice.
    diagnosing,
};

// The label a words file's problems carry: "words file <path>".
std::string words_file_source(const std::string& path);

// The JSON object in the words file at `path`, read with jsoncpp's default
// reader settings; null gives the empty map. Each value as replacement_text
// gives it. Failures as `policy` says.
WordMap read_words_file(const std::string& path, WordsPolicy policy);

// The rewriting modes' reader.
inline WordMap loadReplacementWords(const std::string& filename) {
    return read_words_file(filename, WordsPolicy::lenient);
}

// The reader of rules checked as a whole.
inline WordMap load_checked_words(const std::string& path) { return read_words_file(path, WordsPolicy::diagnosing); }

// The map of (pattern, value) pairs whose patterns are unique. A number that
// is not finite throws WordsError labelled `source`, naming the key.
WordMap words_from_values(const std::vector<std::pair<std::string, WordValue>>& values, const std::string& source);

// The order a rule applies its keys in: the byte order of the keys, or the
// order in which the words file (or the mapping) gives them.
enum class KeyOrder { bytes, file };

// The words file at `path` read with the diagnosing policy, the pairs in
// `order`. An integer is inserted as written, whatever its size; a value
// holding a zero byte throws WordsError naming its key.
WordList load_strict_words(const std::string& path, KeyOrder order);

// words_from_values, as strict as the diagnosing policy: an empty key, or
// one given twice, or a value holding a zero byte, throws WordsError naming it. The pairs come in `order`.
WordList strict_words_from_values(const std::vector<std::pair<std::string, WordValue>>& values,
                                  const std::string& source, KeyOrder order);
