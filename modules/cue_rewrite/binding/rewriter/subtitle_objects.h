// The Python shapes of the in-memory subtitle engine's answers: the result of
// Rewriter.rewrite_subtitle, its cues, and the cues of read_cues.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <vector>

#include "module_state.h"
#include "rewriter_api.h"

// Creates the types SubtitleResult, SubtitleCue and TrackCue and binds them,
// with the function read_cues, in `module`; the types are kept in `state`.
// 0, or -1 with an exception set.
int add_subtitle_objects(PyObject* module, RewriterState& state);

// A SubtitleResult (of the module of `state`) for `result`; `keys`
// (borrowed) is the rule's tuple of patterns in application order.
PyObject* subtitle_result_to_py(const RewriterState& state, const SubtitleResult& result, PyObject* keys);

// The pair (key, count) for key `index` of `keys` (borrowed); a new
// reference, or null with an exception set.
PyObject* key_count_to_py(PyObject* keys, size_t index, size_t count);

// The bytes of a bytes-like object, held for as long as this lives.
class BufferView {
public:
    BufferView() = default;
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    ~BufferView() {
        if (held_) PyBuffer_Release(&buffer_);
    }
    // 0, or -1 with TypeError naming `function` and `param`.
    int acquire(PyObject* obj, const char* function, const char* param);
    std::string_view bytes() const { return {static_cast<const char*>(buffer_.buf), static_cast<size_t>(buffer_.len)}; }

private:
    Py_buffer buffer_{};
    bool held_ = false;
};

// The label a `name` argument gives messages: the str itself, or "subtitle
// data" when it is None or not given. -1 with TypeError for anything else.
int subtitle_label_from_py(PyObject* name, const char* function, std::string& out);

// The format a `kind` argument names; -1 with ValueError listing the known
// kinds, or TypeError when it is not a str.
int subtitle_format_from_py(PyObject* kind, const char* function, SubtitleFormat& out);
