// The rewriting modes' replacement rule: over one text, and as loaded from
// a words file.
#pragma once

#include <string>

#include "matching/compiled_rule.h"
#include "words/word_map.h"

// `text` after every entry of `words`, each a case-insensitive ECMAScript
// expression replaced with std::regex_replace: a CompiledRule compiled on
// first use. Throws std::regex_error for an invalid key.
std::string applyReplacementWords(std::string text, const WordMap& words);

// The rewriting modes' rule: the words file at `replacementFile` read with the
// lenient policy, its keys compiled on first use.
CompiledRule load_modes_rule(const std::string& replacementFile);
