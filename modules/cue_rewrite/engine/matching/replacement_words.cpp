// Applying the replacement words to a text.
#include "matching/replacement_words.h"

#include "words/word_list.h"

// Both functions defer key compilation to first use; this one builds its rule anew on each call,
// while load_modes_rule returns one to keep.
std::string applyReplacementWords(std::string text, const WordMap& words) {
    return CompiledRule(words, "", CompilePolicy::on_first_use).apply(std::move(text));
}

CompiledRule load_modes_rule(const std::string& replacementFile) {
    return CompiledRule(loadReplacementWords(replacementFile), words_file_source(replacementFile),
                        CompilePolicy::on_first_use);
}
