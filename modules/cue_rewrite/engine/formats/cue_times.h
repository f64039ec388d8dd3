// Cue times as subtitle files write them.
#pragma once

#include <cstdint>
#include <string_view>

// Milliseconds of `text`, hours ":" minutes ":" seconds, then ",", "." or ":"
// and one to three digits of a decimal fraction of a second (".5", ".50" and
// ".500" are all 500 ms); minutes and seconds below 60. -1 for any other text.
int64_t time_text_ms(std::string_view text);
