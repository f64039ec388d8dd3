// Any bytes through the in-memory rewriting of every format: a result that
// changed nothing is the input itself, a rule that matches nothing gives the
// input back, a rewritten file reads as as many cues, and only input that is
// not UTF-8 text (or holds a zero byte) is refused, or for WebVTT a file its
// reader refuses by line.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "subtitle_rewrite.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"

namespace {

const CompiledRule& words_rule() {
    static const CompiledRule rule({{"colour", "color"}, {"\\bsan\\b", "-san"}, {"n", "\n"}, {"z+", "$&$&"}},
                                   "fuzz words");
    return rule;
}

const CompiledRule& unmatched_rule() {
    static const CompiledRule rule({{"qqqqqqqq", "x"}}, "fuzz words");
    return rule;
}

// Whether rewrite_subtitle may refuse `input` with `message`: as not
// decodable, or (WebVTT) as unreadable at a line.
bool refusable(std::string_view input, SubtitleFormat format, std::string_view message) {
    if (format == SubtitleFormat::webvtt && message.substr(0, 20) == "subtitle data: line ") return true;
    return marked_encoding(input) != TextEncoding::utf8 || first_invalid_utf8(input) != std::string::npos ||
           input.find('\0') != std::string_view::npos;
}

void check(std::string_view input, SubtitleFormat format, bool rewrite_markup) {
    RewriteOptions options;
    options.rewrite_markup = rewrite_markup;
    SubtitleResult result;
    try {
        result = rewrite_subtitle(input, format, words_rule(), options);
    } catch (const std::invalid_argument& refusal) {
        if (!refusable(input, format, refusal.what())) fail_check("refused a UTF-8 input", refusal.what());
        return;
    }
    if (!result.changed && result.data != input) fail_check("unchanged result differs from its input", result.data);
    for (const CueRewrite& cue : result.cues) {
        if (!result.changed && cue.before != cue.after) fail_check("a changed cue in an unchanged result", cue.after);
    }
    const SubtitleResult same = rewrite_subtitle(input, format, unmatched_rule(), options);
    if (same.changed || same.data != input || !same.key_counts.empty()) {
        fail_check("a rule that matches nothing changed the input", same.data);
    }
    if (same.cues.size() != result.cues.size()) fail_check("the cue lists differ by rule", std::string(input));
    if (result.changed &&
        rewrite_subtitle(result.data, format, unmatched_rule(), options).cues.size() != result.cues.size()) {
        fail_check("a rewritten file reads as other cues", result.data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (SubtitleFormat format : {SubtitleFormat::subrip, SubtitleFormat::ass, SubtitleFormat::webvtt}) {
        check(input, format, false);
        check(input, format, true);
    }
    return 0;
}
