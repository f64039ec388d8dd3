// The dialogue texts of an ASS script rewritten line by line.
#include "formats/ass/ass_events.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "formats/ass/ass_lines.h"
#include "text/utf8_check.h"

// Rebuilds a script in one pass over the scanner's lines, passing the text of each dialogue line
// through the rule and copying the rest. The latest Format line is remembered and tells, by its
// number of commas, where the text begins in the dialogue lines after it. Under "Start, End,
// Text", with two commas, the text of "0:00:01.00,0:00:02.00,Hi, you" starts after the second
// comma and keeps its own. The rule is applied in script order.
size_t text_field_offset(std::string_view master, std::string_view word) {
    const size_t commas = static_cast<size_t>(std::count(master.begin(), master.end(), ','));
    // Also the case before any Format line, when `master` is empty; returning here keeps `commas -
    // 1` below from wrapping around.
    if (commas == 0) {
        return std::string::npos;
    }
    size_t seen = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == ',' && ++seen == commas) {
            return i + 1;
        }
    }
    // Too few commas: a line one field short still has an (empty) text field.
    // Its fields as std::getline reads them: none in "", none after a last comma.
    const size_t fields = word.empty() ? 0 : seen + (word.back() == ',' ? 0 : 1);
    return fields >= commas - 1 ? word.size() : std::string::npos;
}

size_t find_nth(const std::string& master, const std::string& word) { return text_field_offset(master, word); }

std::string rewrite_events(const std::string& script, CompiledRule& rule, const std::string& subfile, bool require_utf8,
                           std::ostream& messages) {
    std::string output;
    output.reserve(script.size() + script.size() / 8);
    std::string_view master_format;  // a view into `script`
    size_t dialogue_lines = 0;

    AssEventsScanner lines(script, AssHeaders::exact);
    AssLine line;
    while (lines.next(line)) {
        const std::string_view line_end = line.line_end.empty() ? std::string_view("\n") : line.line_end;
        if (line.kind == AssLineKind::format) {
            messages << line.keyword << std::endl;
            master_format = line.text.substr(line.fields);
        } else if (line.kind == AssLineKind::dialogue) {
            // Counted before the text is looked for, so a line without a place for its text still
            // takes a number.
            ++dialogue_lines;
            const size_t t = text_field_offset(master_format, line.text.substr(line.fields));
            if (t != std::string::npos) {
                const size_t text_start = line.fields + t;
                std::string rewritten = rule.apply(std::string(line.text.substr(text_start)));
                if (require_utf8) {
                    require_utf8_cue_text(subfile, std::to_string(dialogue_lines), rewritten);
                }
                // The keyword and the fields before the text go out unchanged, with their blanks
                // and commas.
                output.append(line.text, 0, text_start);
                output += rewritten;
                output += line_end;
                // Skips the plain copy below, which a dialogue line without a located text falls
                // through to.
                continue;
            }
        }
        output += line.text;
        output += line_end;
    }
    return output;
}
