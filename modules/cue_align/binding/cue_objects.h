// A track read from cue dictionaries for the pairing search: the times for
// the engine, and beside them the Python objects that the cue's results are
// made of, so results reuse them instead of converting texts and numbers
// back from engine records.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cvkit/owned.hpp>

#include <vector>

#include "cue_align.h"

// One cue text, as a str for result forms and as bytes for record
// dictionaries. Holds at least one of the two; the other is made when first
// asked for and then kept, so repeated appearances of a cue share it.
class CueText {
public:
    // value.encode("utf-8"), as a cue dictionary's text is read. An exact str is kept
    // as it is: its UTF-8 bytes decode to an equal str.
    int read(PyObject* value);
    // Borrowed, or null with an exception set (invalid UTF-8 from a custom
    // encode raises UnicodeDecodeError here, when the text is first used).
    PyObject* as_str();
    PyObject* as_bytes();
    // Starts loading the objects held into the cache.
    void prefetch() const {
        __builtin_prefetch(str_.get());
        __builtin_prefetch(bytes_.get());
    }

private:
    cvkit::Owned str_;
    cvkit::Owned bytes_;
};

// One cue: exact ints of the converted times and nl, and its two texts.
struct CueObjects {
    // Starts loading the objects into the cache: a result touches each of them.
    void prefetch() const {
        __builtin_prefetch(start.get());
        __builtin_prefetch(end.get());
        text.prefetch();
        original.prefetch();
    }

    cvkit::Owned start;
    cvkit::Owned end;
    CueText text;
    CueText original;
    cvkit::Owned nl;
    // The result form, when the cue dictionary already had it: a private
    // copy made while reading, handed out for the cue's first appearance.
    cvkit::Owned result;
};

struct PairingTrack {
    std::vector<CueSpan> spans;
    std::vector<CueObjects> cues;
};

// Reads an exact list of cue dictionaries (or refuses None) by index,
// re-reading the length before each element, with cue_from_dict. With `result_forms`, a cue
// dictionary that already has its cue's result form is copied for the cue's
// first appearance in a result. Returns 0, or -1 with a Python exception set.
int track_from_list(PyObject* list, PairingTrack& out, bool result_forms);
