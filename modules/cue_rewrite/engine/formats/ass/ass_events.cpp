// The dialogue texts of an ASS script rewritten line by line.
#include "formats/ass/ass_events.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_scanner.h"
#include "formats/split.h"
#include "text/utf8_check.h"

namespace {

// Whether `keyword` stands at `first`, where the line's first byte other than
// a blank or tab is (npos for none): libass reads section headers and the
// lines within sections after leading blanks and tabs.
bool keyword_at(const std::string& line, size_t first, const std::string& keyword) {
    return first != std::string::npos && line.compare(first, keyword.size(), keyword) == 0;
}

}  // namespace

size_t find_nth(const std::string& master, const std::string& word) {
    size_t commas = static_cast<size_t>(std::count(master.begin(), master.end(), ','));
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
    std::vector<std::string> fields;
    split(word, ',', fields);
    if (fields.size() >= commas - 1) {
        return word.size();
    }
    return std::string::npos;
}

std::string rewrite_events(const std::string& script, CompiledRule& rule, const std::string& subfile, bool require_utf8,
                           std::ostream& messages) {
    static const std::string kFormat = "Format:";
    static const std::string kDialogue = "Dialogue:";
    static const std::string kEventsHeader = "[Events]";
    static const std::string kSectionHeader = "[";

    std::string output;
    output.reserve(script.size() + script.size() / 8);
    std::string line;
    bool inEventsSection = false;
    std::string master_format;
    size_t dialogue_lines = 0;

    LineScanner lines(script);
    std::string_view line_view;
    std::string_view line_end;
    while (lines.next(line_view, line_end)) {
        line.assign(line_view);
        if (line_end.empty()) {
            line_end = "\n";
        }
        size_t p = line.find_first_not_of(" \t");
        if (keyword_at(line, p, kEventsHeader)) {
            inEventsSection = true;
        } else if (inEventsSection) {
            if (keyword_at(line, p, kFormat)) {
                messages << p << std::endl;
                master_format = line.substr(p + kFormat.size());
            } else if (keyword_at(line, p, kDialogue)) {
                ++dialogue_lines;
                size_t fields_start = p + kDialogue.size();
                size_t t = find_nth(master_format, line.substr(fields_start));
                if (t != std::string::npos) {
                    size_t text_start = fields_start + t;
                    std::string rewritten = rule.apply(line.substr(text_start));
                    if (require_utf8) {
                        require_utf8_cue_text(subfile, std::to_string(dialogue_lines), rewritten);
                    }
                    output.append(line, 0, text_start);
                    output += rewritten;
                    output += line_end;
                    continue;
                }
            } else if (keyword_at(line, p, kSectionHeader)) {
                inEventsSection = false;
            }
        }
        output += line;
        output += line_end;
    }
    return output;
}
