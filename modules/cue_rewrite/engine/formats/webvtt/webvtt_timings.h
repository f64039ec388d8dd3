// Reading a WebVTT cue timings line: start time, "-->", end time, settings.
#pragma once

#include <cstdint>
#include <string_view>

// Whether `line` reads as a cue timings line: blanks, a time, blanks, "-->",
// blanks, a time, then anything (the cue settings). A time is HH:MM:SS.mmm
// (hours of two or more digits, or of one) or MM:SS.mmm, minutes and seconds
// of two digits up to 59, milliseconds of three; MM:SS.mmm with more than 59
// or more than two digits of minutes reads as hours and needs seconds. The
// times go to `start_ms` and `end_ms` only when the line reads; hours so
// large that the milliseconds overflow do not read.
bool read_webvtt_timings(std::string_view line, int64_t& start_ms, int64_t& end_ms);
