// Public interface of the rewriting engine for rules checked as a whole (the
// Rewriter's binding): words files and word lists read with a diagnosis, the
// rule compiled up front, and what goes wrong with them. Knows nothing of
// Python.
#pragma once

#include "matching/compiled_rule.h"
#include "subtitle_rewrite.h"
#include "words/replacement_text.h"
#include "words/word_list.h"
#include "words/words_error.h"
