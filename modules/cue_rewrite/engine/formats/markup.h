// Telling a cue text's markup from its words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/cue_spans.h"

// The markup a cue text may hold.
enum class Markup {
    none,    // all of it is text
    ass,     // override blocks "{...}" and the escapes \N, \n, \h
    subrip,  // tags "<...>" (a "<" followed by a letter or "/", up to the next ">") and "{\...}" blocks
    webvtt,  // tags "<...>" and character references, as split_webvtt_markup reads them
};

// `text` cut into pieces of text and markup, in order, covering all of it;
// adjacent text bytes form one piece, and adjacent markup too unless
// `merge_markup` is false (then each tag, block, escape or reference is a
// piece). For ASS and SubRip an unclosed "{" or "<" is text, and no markup
// reaches across a line break.
std::vector<TextPiece> split_markup(std::string_view text, Markup markup, bool merge_markup = true);

// What a reader of the text sees where the markup piece `piece` stands: a
// line break for ASS's \N and \n, a no-break space for \h, the character a
// WebVTT character reference names; nothing for tags and override blocks.
std::string markup_reading(std::string_view piece, Markup markup);
