// The replacement words that the text-format targets rewrite with: a plain
// word, a word-boundary key, groups swapped, a match doubled and a deletion.
// No value holds a line feed, so results keep their line structure.
#pragma once

inline const char* const kFuzzWords = R"json({
  "colour": "color",
  "\\bsan\\b": "-san",
  "(big) (brother)": "$2 $1",
  "z+": "$&$&",
  "[<{][^>}]*[>}]": null,
  "x": 12
})json";
