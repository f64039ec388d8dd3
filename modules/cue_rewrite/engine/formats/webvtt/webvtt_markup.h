// Telling the markup of a WebVTT cue text from its words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/cue_spans.h"

// Replaces `pieces` with the pieces of `text`, a WebVTT cue text, in order
// and covering it: runs of plain text, and markup pieces that stay as they
// are, each one tag or one character reference:
// - a tag runs from "<" to the next ">" (or to the end of the text, where
//   players end it too): start and end tags such as <v Speaker>, <c.class>,
//   <i>, <b>, <u>, <ruby>, <rt>, <lang en>, </i>, and timestamp tags such as
//   <00:00:01.000>; players show no tag, known or not;
// - a character reference is "&", a name HTML defines for one (as written,
//   case counts: &amp;, &lt;, &nbsp;, &lrm;, &eacute;, &hellip; ...) and
//   ";", or "&#", decimal digits and ";", or "&#x" (or "&#X"), hexadecimal
//   digits and ";". Any other "&", such as "&foo;", is plain text.
void split_webvtt_markup(std::string_view text, std::vector<TextPiece>& pieces);

// The character (UTF-8) that the character reference `piece` stands for; a
// numeric one beyond Unicode, a surrogate or zero gives U+FFFD, as HTML
// reads it. Empty for any other piece (a tag).
std::string webvtt_reference_text(std::string_view piece);
