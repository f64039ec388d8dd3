// The ASS paths: overwrite mode (the script with its dialogue texts rewritten)
// and modify mode (a JSON document of rewritten event texts by position).
#include "modes/ass_modes.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/mode_rewrite.h"
#include "files/regular_file.h"
#include "files/whole_file.h"
#include "formats/ass/libass_handles.h"
#include "formats/ass/renderer_check.h"
#include "matching/replacement_words.h"
#include "result_name.h"
#include "text/text_encoding.h"
#include "text/utf8_check.h"
#include "text/utf8_file.h"

namespace {

// Reports an overwrite-mode failure the way callers expect: message, "".
std::string fail_with(const std::string& message) {
    std::cerr << message << std::endl;
    return "";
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

// The UTF-16 or UTF-32 script at `path`, decoded and parsed by libass; null
// when it cannot be read or is not a script. Throws std::invalid_argument when
// it cannot be decoded.
AssTrackHandle read_decoded_script(ASS_Library* library, const std::string& path) {
    std::string script;
    if (read_whole_file(path, script) != ReadOutcome::ok) {
        return nullptr;
    }
    script = decode_to_utf8(script, marked_encoding(script), path);
    return read_ass_memory(library, script);
}

// Each event's text as libass read it, in order. libass's copy of a text is
// freed as soon as it is taken, so the two are never both whole.
std::vector<std::string> take_event_texts(ASS_Track& track) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(std::max(track.n_events, 0)));
    for (int i = 0; i < track.n_events; ++i) {
        char*& text = track.events[i].Text;
        texts.emplace_back(text != nullptr ? text : "");
        std::free(text);  // libass allocates its strings with malloc
        text = nullptr;
    }
    return texts;
}

}  // namespace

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
    // A UTF-16 or UTF-32 script is decoded, and libass parses the decoded
    // text. Any other script libass reads itself, so that no copy of ours is
    // alive while it parses; the track is released at once, the script read
    // again. libass reports a failed read as a failed parse, so our read comes
    // first in telling the two apart.
    TextEncoding encoding = marked_file_encoding(subfile);
    bool parsed = encoding == TextEncoding::utf8 && read_ass_file(library.get(), subfile);
    std::string script;
    switch (read_whole_file(subfile, script)) {
        case ReadOutcome::cannot_open:
            return fail_with("Could not open the input file: " + subfile);
        case ReadOutcome::read_error:
            return fail_with("Error reading the input file.");
        case ReadOutcome::ok:
            break;
    }
    encoding = marked_encoding(script);  // what was read counts
    try {
        if (encoding != TextEncoding::utf8) {
            script = decode_to_utf8(script, encoding, subfile);
            parsed = static_cast<bool>(read_ass_memory(library.get(), script));
        } else {
            refuse_zero_bytes(subfile, script);
        }
    } catch (const std::invalid_argument& refusal) {
        return fail_with(refusal.what());
    }
    if (!parsed) {
        return fail_with("Failed to parse the ASS file.");
    }

    std::string name = result_name(subfile, ".ass");
    CompiledRule rule = load_modes_rule(replacementFile);
    ModeInput input;
    input.text = std::move(script);
    input.encoding = encoding;
    input.source = subfile;
    std::string rewritten =
        rewrite_in_mode(std::move(input), SubtitleFormat::ass, FileMode::overwrite, rule, std::cout);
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
        // libass reads a file without a UTF-16 or UTF-32 mark itself, so that
        // no copy of ours is alive while it parses; a FIFO or a directory must
        // be refused before it opens one.
        if (!is_readable_regular_file(subfile)) {
            throw std::runtime_error("Failed to load SSA file");
        }
        AssTrackHandle track;
        TextEncoding encoding = marked_file_encoding(subfile);
        if (encoding == TextEncoding::utf8) {
            refuse_zero_bytes_in_file(subfile);
            track = read_ass_file(library.get(), subfile);
        } else {
            track = read_decoded_script(library.get(), subfile);
        }
        if (!track) {
            throw std::runtime_error("Failed to load SSA file");
        }
        if (encoding == TextEncoding::utf8) {
            require_utf8_file(subfile);
        }

        std::string name = result_name(subfile, ".json");
        CompiledRule rule = load_modes_rule(replacementFile);
        ModeInput input;
        input.events = take_event_texts(*track);
        input.source = subfile;
        track.reset();
        std::string result = rewrite_in_mode(std::move(input), SubtitleFormat::ass, FileMode::modify, rule, std::cout);
        if (!write_whole_file(name, result)) {
            throw std::runtime_error("Failed to open output file");
        }
        return name;
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        return "";
    }
}
