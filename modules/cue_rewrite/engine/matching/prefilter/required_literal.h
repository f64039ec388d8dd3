// Literals that every match of an expression must contain, to skip texts
// that cannot match without running the regex engine.
#pragma once

#include <string>
#include <vector>

#include "matching/key_syntax.h"

// For a valid ECMAScript expression, ASCII-folded literals (sorted, without
// repeats) such that any match contains at least one of them, compared
// without regard to ASCII case. Empty when nothing certain can be said (an
// alternative without a literal, or syntax parse_key does not follow).
std::vector<std::string> required_literals(const std::string& pattern);
// The same from the expression's tree.
std::vector<std::string> required_literals(const KeyAlternatives& tree);
