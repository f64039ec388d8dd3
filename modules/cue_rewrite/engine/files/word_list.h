// Word lists checked as a whole when a rule is made from them: the words
// file read with a diagnosis of what is wrong with it, and word lists given
// in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/replacement_text.h"
#include "files/word_file.h"

// The label a words file's problems carry: "words file <path>".
std::string words_file_source(const std::string& path);

// The words file at `path`, read with the rewriting modes' JSON reader and
// settings into the same map, numbers as replacement_text gives them. Throws
// WordsError labelled with words_file_source: with the operating system's reason
// when the file cannot be read, the reader's first error with its line and
// column, the kind of a top-level value that is not an object, or (naming
// the key) the kind of a member value that is an array or an object.
WordMap load_checked_words(const std::string& path);

// The map of (pattern, value) pairs whose patterns are unique. A number that
// is not finite throws WordsError labelled `source`, naming the key.
WordMap words_from_values(const std::vector<std::pair<std::string, WordValue>>& values, const std::string& source);

// The order a rule applies its keys in: the byte order of the keys, or the
// order in which the words file (or the mapping) gives them.
enum class KeyOrder { bytes, file };

// The words file at `path` read as load_checked_words reads it, and stricter:
// text after the top-level object (with its line and column), an empty key
// and a key given twice throw WordsError, the last two naming the key. The
// pairs come in `order`.
WordList load_strict_words(const std::string& path, KeyOrder order);

// words_from_values, as strict as load_strict_words: an empty key, or one
// given twice, throws WordsError naming it. The pairs come in `order`.
WordList strict_words_from_values(const std::vector<std::pair<std::string, WordValue>>& values,
                                  const std::string& source, KeyOrder order);
