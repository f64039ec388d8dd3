// Word lists checked as a whole when a rule is made from them: the words
// file read with a diagnosis of what is wrong with it, and word lists given
// in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "words/replacement_text.h"
#include "words/word_map.h"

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
