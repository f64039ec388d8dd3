// Keys of a common subset of the ECMAScript syntax, translated into PCRE2
// patterns that match exactly as std::regex (ECMAScript, icase) does in
// libstdc++, once compiled with the options of pcre2_key.h and searched as
// pcre2_replace.h does.
#pragma once

#include <optional>
#include <string>

#include "matching/key_syntax.h"

// The PCRE2 pattern for `key`, a key that std::regex accepts, or nothing when
// the key uses syntax outside the subset: literals, bracket expressions,
// "\b \B \w \W \d \D \s \S", escaped punctuation and control characters,
// "\cX", "\uXXXX", "| ? * + {m,n}" and their lazy forms, groups, "(?:",
// back-references, "^", "$", "." and lookaheads whose body cannot match the
// empty text and holds no "^", "\b", "\B" or capture. Anything else (stacked
// quantifiers, "]" or "}" outside their construct, a repeated group that can
// match the empty text, ...) gives nothing. Every byte and class comes out
// explicit ("\xHH", byte ranges); "^" and "$" become the subject's start and
// end.
std::optional<std::string> pcre2_pattern(const std::string& key);
// The same for `tree`, read from `key` by parse_key.
std::optional<std::string> pcre2_pattern(const std::string& key, KeyAlternatives tree);
