// The ASS paths: overwrite mode (the script with its dialogue texts rewritten)
// and modify mode (a JSON document of rewritten event texts by position).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/ass_modes.h"
#include "result_name.h"
#include "formats/json_result.h"
#include "formats/libass_handles.h"
#include "files/regular_file.h"
#include "formats/renderer_check.h"
#include "matching/replacement_words.h"
#include "formats/split.h"
#include "files/utf8_check.h"
#include "files/utf8_file.h"
#include "files/whole_file.h"

namespace {

// Reports an overwrite-mode failure the way callers expect: message, "".
std::string fail_with(const std::string& message) {
    std::cerr << message << std::endl;
    return "";
}

bool starts_with(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

// Position of `keyword` when the line starts with it after blanks and tabs.
size_t leading_keyword(const std::string& line, const std::string& keyword) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, keyword.size(), keyword) == 0) {
        return first;
    }
    return std::string::npos;
}

// The script with the text field of every dialogue line of its events section
// rewritten; every other line is copied byte for byte. Each line of the result
// ends with a line feed.
std::string rewrite_events(const std::string& script, ReplacementRule& rule) {
    static const std::string kFormat = "Format:";
    static const std::string kDialogue = "Dialogue:";

    std::string output;
    output.reserve(script.size() + script.size() / 8);
    std::string line;
    bool inEventsSection = false;
    std::string master_format;

    // Lines as std::getline gives them, read in place: a string stream would
    // hold a second copy of the script.
    for (size_t line_start = 0; line_start < script.size();) {
        size_t line_end = std::min(script.find('\n', line_start), script.size());
        line.assign(script, line_start, line_end - line_start);
        line_start = line_end + 1;
        if (starts_with(line, "[Events]")) {
            inEventsSection = true;
        } else if (inEventsSection) {
            size_t p = leading_keyword(line, kFormat);
            if (p != std::string::npos) {
                std::cout << p << std::endl;
                master_format = line.substr(p + kFormat.size());
            } else if ((p = leading_keyword(line, kDialogue)) != std::string::npos) {
                size_t fields_start = p + kDialogue.size();
                size_t t = find_nth(master_format, line.substr(fields_start));
                if (t != std::string::npos) {
                    size_t text_start = fields_start + t;
                    output.append(line, 0, text_start);
                    output += rule.apply(line.substr(text_start));
                    output += '\n';
                    continue;
                }
            } else if (starts_with(line, "[")) {
                inEventsSection = false;
            }
        }
        output += line;
        output += '\n';
    }
    return output;
}

// Throws what require_utf8_subtitle throws for the bytes of the file at `path`.
// The bytes are read whole only to name the first invalid one.
void require_utf8_file(const std::string& path) {
    if (is_utf8_file(path)) {
        return;
    }
    std::string script;
    if (read_whole_file(path, script) != ReadOutcome::ok) {
        throw std::runtime_error("Failed to load SSA file");
    }
    require_utf8_subtitle(path, script);
}

// Each event's text after `rule`, named by its position. libass's copy of a
// text is freed as soon as it is rewritten, so the two are never both whole.
TextMembers take_rewritten_texts(ASS_Track& track, ReplacementRule& rule, const std::string& subfile) {
    TextMembers texts;
    texts.reserve(static_cast<size_t>(std::max(track.n_events, 0)));
    for (int i = 0; i < track.n_events; ++i) {
        char*& text = track.events[i].Text;
        std::string rewritten = rule.apply(text != nullptr ? text : "");
        std::free(text);  // libass allocates its strings with malloc
        text = nullptr;
        std::string position = std::to_string(i + 1);
        // A key can cut a multi-byte character, a value can hold stray bytes.
        require_utf8_cue_text(subfile, position, rewritten);
        texts.emplace_back(std::move(position), std::move(rewritten));
    }
    return texts;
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

std::string assSubtitles(const std::string& subfile, const std::string& replacementFile) {
    AssLibraryHandle library = init_ass_library();
    if (!library) {
        throw std::runtime_error("Failed to initialize libass");
    }
    if (!ass_renderer_available()) {
        return fail_with("Failed to initialize ASS renderer.");
    }

    if (!is_readable_regular_file(subfile)) {
        return fail_with("Could not open the input file: " + subfile);
    }
    // libass only validates, reading the file itself: no copy of ours is alive
    // while it parses. The track is released at once, the script read again;
    // libass reports a failed read as a failed parse, so our read comes first
    // in telling the two apart.
    bool parsed = static_cast<bool>(read_ass_file(library.get(), subfile));
    std::string script;
    switch (read_whole_file(subfile, script)) {
        case ReadOutcome::cannot_open:
            return fail_with("Could not open the input file: " + subfile);
        case ReadOutcome::read_error:
            return fail_with("Error reading the input file.");
        case ReadOutcome::ok:
            break;
    }
    if (!parsed) {
        return fail_with("Failed to parse the ASS file.");
    }

    std::string name = result_name(subfile, ".ass");
    ReplacementRule rule(loadReplacementWords(replacementFile));
    std::string rewritten = rewrite_events(script, rule);
    if (!write_whole_file(name, rewritten)) {
        return fail_with("Could not open the output file: " + name);
    }
    return name;
}

std::string modifyAss(const std::string& subfile, const std::string& replacementFile) {
    try {
        AssLibraryHandle library = init_ass_library();
        if (!library) {
            throw std::runtime_error("Failed to initialize libass");
        }
        // libass reads the file itself, so that no copy of ours is alive while
        // it parses; a FIFO or a directory must be refused before it opens one.
        if (!is_readable_regular_file(subfile)) {
            throw std::runtime_error("Failed to load SSA file");
        }
        AssTrackHandle track = read_ass_file(library.get(), subfile);
        if (!track) {
            throw std::runtime_error("Failed to load SSA file");
        }
        require_utf8_file(subfile);

        std::string name = result_name(subfile, ".json");
        ReplacementRule rule(loadReplacementWords(replacementFile));
        TextMembers texts = take_rewritten_texts(*track, rule, subfile);
        track.reset();
        if (!write_whole_file(name, render_text_members(texts))) {
            throw std::runtime_error("Failed to open output file");
        }
        return name;
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        return "";
    }
}
