// Telling a cue text's markup from its words.
#pragma once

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
// adjacent text bytes form one piece. For ASS and SubRip an unclosed "{" or
// "<" is text, and no markup reaches across a line break.
std::vector<TextPiece> split_markup(std::string_view text, Markup markup);
