// Struct sequences for subtitle results and cues, and read_cues.
#include "subtitle_objects.h"

#include <cvkit/cvkit.hpp>

#include "subtitle_error_type.h"

using cvkit::Owned;

namespace {

// The order matters: subtitle_result_to_py fills the fields by position, so moving or adding one
// here means the same change in its puts. The null entry ends the table.
PyStructSequence_Field result_fields[] = {
    {"data", "the result's bytes (the input's own when nothing changed)"},
    {"cues", "list of SubtitleCue, in file order"},
    {"key_counts", "tuple of (key, count) for the keys that matched, in application order"},
    {"notes", "tuple of str: what was read leniently, cues left as they were and why"},
    {"is_subtitle", "False when the data has no cue time line (srt, vtt) or no events section (ass)"},
    {"shadowed", "tuple of (key, earlier key, cues) for the keys that matched nothing because the earlier key changed "
                 "those cues first (with shadows=True; else empty)"},
    {nullptr, nullptr},
};
// The 4 is the length of the result as a tuple: unpacking gives data, cues, key_counts and notes.
// The fields after them, is_subtitle and shadowed, are reached by attribute alone, so raising the
// number would break callers that unpack four values.
PyStructSequence_Desc result_desc = {"c_vernifier.SubtitleResult", "What Rewriter.rewrite_subtitle gives.",
                                     result_fields, 4};

PyStructSequence_Field cue_fields[] = {
    {"position", "the cue's position in the file, counting from 1"},
    {"number", "the SubRip number or WebVTT identifier as written ('' for none), or the ASS event position (str)"},
    {"start_ms", "start time in milliseconds, -1 when unknown"},
    {"end_ms", "end time in milliseconds, -1 when unknown"},
    {"before", "the cue text as read, line breaks as \\n"},
    {"after", "the cue text rewritten, line breaks as \\n"},
    {nullptr, nullptr},
};
// All six fields belong to the tuple here. The first four must stay position, number, start_ms,
// end_ms, since put_cue_head fills them for this type and for TrackCue alike.
PyStructSequence_Desc cue_desc = {"c_vernifier.SubtitleCue", "One cue of a rewritten subtitle file.", cue_fields, 6};

PyStructSequence_Field track_cue_fields[] = {
    {"position", "the cue's position in the file, counting from 1"},
    {"number", "the SubRip number or WebVTT identifier as written ('' for none), or the ASS event position (str)"},
    {"start_ms", "start time in milliseconds, -1 when unknown"},
    {"end_ms", "end time in milliseconds, -1 when unknown"},
    {"line", "the line where the cue begins (its time line; for ASS its Dialogue line)"},
    {"text", "the cue text as written, line breaks as \\n"},
    {nullptr, nullptr},
};
PyStructSequence_Desc track_cue_desc = {"c_vernifier.TrackCue", "One cue as read_cues reads it.", track_cue_fields, 6};

// A struct sequence filled field by field; a failed field leaves it unfilled.
class Filling {
public:
    // The sequence may be null when allocation fails, so a caller tests the object before its
    // first put, which would otherwise write through a null pointer.
    explicit Filling(PyTypeObject* type) : seq_(PyStructSequence_New(type)) {}
    // Takes `value`, a new reference, or null after a failure: 0, or -1 for null.
    int put(PyObject* value) {
        // A null value stops here with its exception still set and `next_` unmoved. Otherwise
        // PyStructSequence_SetItem steals the reference, so the caller must not release `value`
        // afterwards. A sequence abandoned half filled is freed by `seq_`.
        if (!value) return -1;
        PyStructSequence_SetItem(seq_.get(), next_++, value);
        return 0;
    }
    // Whether the sequence was made (else an exception is set).
    explicit operator bool() const { return static_cast<bool>(seq_); }
    PyObject* release() { return seq_.release(); }

private:
    Owned seq_;
    Py_ssize_t next_ = 0;
};

// The fields a cue of either kind begins with: position, number, start_ms, end_ms.
template <class Cue>
int put_cue_head(Filling& seq, const Cue& cue) {
    // The || chain runs left to right and stops at the first failure, so no further Python object
    // is created while an exception is pending. The same pattern is used for the other fields.
    if (seq.put(PyLong_FromSize_t(cue.position)) < 0 || seq.put(cvkit::str_from_utf8(cue.number)) < 0 ||
        seq.put(PyLong_FromLongLong(cue.start_ms)) < 0 || seq.put(PyLong_FromLongLong(cue.end_ms)) < 0) {
        return -1;
    }
    return 0;
}

PyObject* cue_to_py(PyTypeObject* type, const CueRewrite& cue) {
    Filling seq(type);
    if (!seq || put_cue_head(seq, cue) < 0) return nullptr;
    // `before` stays owned until the second text exists, and is handed over only then. Each put
    // takes one reference, so a shared str needs the extra one from Py_NewRef: for an unchanged
    // cue both fields point to one object holding two references.
    Owned before(cvkit::str_from_utf8(cue.before));
    if (!before) return nullptr;
    // Most cues keep their text: one str serves as both.
    PyObject* after = cue.after == cue.before ? Py_NewRef(before.get()) : cvkit::str_from_utf8(cue.after);
    if (seq.put(before.release()) < 0 || seq.put(after) < 0) return nullptr;
    return seq.release();
}

PyObject* track_cue_to_py(PyTypeObject* type, const CueText& cue) {
    Filling seq(type);
    if (!seq || put_cue_head(seq, cue) < 0 || seq.put(PyLong_FromSize_t(cue.line)) < 0 ||
        seq.put(cvkit::str_from_utf8(cue.text)) < 0) {
        return nullptr;
    }
    return seq.release();
}

PyObject* cues_to_py(PyTypeObject* type, const std::vector<CueRewrite>& cues) {
    return cvkit::list_of(cues, [type](const CueRewrite& cue) { return cue_to_py(type, cue); });
}

PyObject* key_counts_to_py(const std::vector<KeyCount>& counts, PyObject* keys) {
    // The engine counts by index, not by text. With keys ("a", "b"), an entry of index 1 and count
    // 3 becomes ("b", 3), so `keys` must be in the same order the engine numbered its rules.
    return cvkit::tuple_of(counts,
                           [&](const KeyCount& count) { return key_count_to_py(keys, count.index, count.count); });
}

PyObject* shadowed_to_py(const std::vector<ShadowedKey>& shadowed, PyObject* keys) {
    return cvkit::tuple_of(shadowed, [&](const ShadowedKey& entry) {
        // Both indexes are used unchecked and must lie inside `keys`. The "O" codes of
        // Py_BuildValue take new references, so the borrowed ones need no release. With keys
        // ("ab", "b"), index 1, by 0 and cues 2 give ("b", "ab", 2).
        PyObject* key = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(entry.index));  // borrowed
        PyObject* by = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(entry.by));      // borrowed
        return Py_BuildValue("(OOn)", key, by, static_cast<Py_ssize_t>(entry.cues));
    });
}

PyObject* notes_to_py(const std::vector<std::string>& notes) {
    return cvkit::tuple_of(notes, [](const std::string& note) { return cvkit::str_from_escaped_bytes(note); });
}

// ------------------------------------------------------------- read_cues

const char* const read_cues_params[] = {"data", "kind", "name", "strict"};
// Four parameters, of which the first two are required. `name` and `strict` may be left out, which
// their converters see as null.
const cvkit::Signature read_cues_signature = {"read_cues", read_cues_params, 4, 2};

// `strict` is exactly True or False (False when not given).
int policy_from_py(PyObject* strict, CuePolicy& out) {
    out = CuePolicy::lenient;
    if (!strict) return 0;
    // Truthy values such as 1 or "yes" are refused rather than read as True. Since bool has just
    // two instances and can't be subclassed, comparing with Py_True below settles the value.
    if (!PyBool_Check(strict)) {
        PyErr_Format(PyExc_TypeError, "read_cues() argument 'strict' must be bool, not %T", strict);
        return -1;
    }
    out = strict == Py_True ? CuePolicy::strict : CuePolicy::lenient;
    return 0;
}

PyObject* read_cues(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[4];
    if (cvkit::bind_arguments(read_cues_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    BufferView data;
    SubtitleFormat format;
    std::string label;
    CuePolicy policy;
    // Arguments are converted in the order of the signature, so the first wrong one is the one
    // reported. If a later one fails, the buffer already acquired is released by the destructor of
    // `data`.
    if (data.acquire(bound[0], "read_cues", "data") < 0 || subtitle_format_from_py(bound[1], "read_cues", format) < 0 ||
        subtitle_label_from_py(bound[2], "read_cues", label) < 0 || policy_from_py(bound[3], policy) < 0) {
        return nullptr;
    }
    std::vector<CueText> cues;
    // The body runs without the interpreter lock, so it may touch no Python object: it works on
    // the raw bytes and on C++ locals. `data` holds the buffer until the function returns, which
    // keeps that memory in place during parsing.
    if (without_lock_for_subtitles([&] { cues = read_subtitle(data.bytes(), format, label, policy); }) < 0) {
        return nullptr;
    }
    // The lock is held again from here on, as building the list needs it. The type comes from the
    // state of this module, not from a global.
    PyTypeObject* type = module_state(module)->track_cue_type;
    return cvkit::list_of(cues, [type](const CueText& cue) { return track_cue_to_py(type, cue); });
}

// PyModule_AddFunctions keeps pointers into this table, so it must have static storage. The part
// of the docstring before "--" is what Python shows as the signature.
PyMethodDef read_cues_defs[] = {
    {"read_cues", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(read_cues)), METH_FASTCALL | METH_KEYWORDS,
     "read_cues(data, kind, name=None, strict=False)\n--\n\n"
     "The cues of a subtitle file's bytes (UTF-8, or UTF-16/UTF-32 by their mark) as a list of TrackCue; kind is "
     "'srt', 'ass' or 'vtt'; name, if given, names the data in error messages. With strict, what is read leniently "
     "otherwise (a cue without readable times, an ASS Format or Dialogue line short of fields) raises ValueError. "
     "A ValueError about the data has the attributes source, line and offset (None when not known), reason and "
     "found (what stood where something else was expected, or None)."},
    {nullptr, nullptr, 0, nullptr},
};

int add_type(PyObject* module, PyTypeObject*& slot, PyStructSequence_Desc& desc, const char* name) {
    Owned type(reinterpret_cast<PyObject*>(PyStructSequence_NewType(&desc)));
    // PyModule_AddObjectRef takes a reference of its own, so the one in `type` can go to `slot`.
    // Py_XSETREF releases whatever the slot held before, and when binding fails the slot is left
    // as it was.
    if (!type || PyModule_AddObjectRef(module, name, type.get()) < 0) return -1;
    Py_XSETREF(slot, reinterpret_cast<PyTypeObject*>(type.release()));
    return 0;
}

}  // namespace

PyObject* key_count_to_py(PyObject* keys, size_t index, size_t count) {
    // PyTuple_GET_ITEM checks nothing: `keys` must be a tuple and `index` below its size.
    PyObject* key = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(index));  // borrowed
    return Py_BuildValue("(On)", key, static_cast<Py_ssize_t>(count));
}

int BufferView::acquire(PyObject* obj, const char* function, const char* param) {
    // Tested first so that the message can name the function and parameter. An object that offers
    // a buffer may still refuse a plain contiguous one, and then the exception of
    // PyObject_GetBuffer stands.
    if (!PyObject_CheckBuffer(obj)) {
        PyErr_Format(PyExc_TypeError, "%s() argument '%s' must be a bytes-like object, not %T", function, param, obj);
        return -1;
    }
    if (PyObject_GetBuffer(obj, &buffer_, PyBUF_SIMPLE) < 0) return -1;
    // Set only after success, because the destructor must release just a buffer that was really
    // obtained.
    held_ = true;
    return 0;
}

int subtitle_label_from_py(PyObject* name, const char* function, std::string& out) {
    // Null means the argument was not given, and None is treated the same way.
    if (!name || name == Py_None) {
        out = "subtitle data";
        return 0;
    }
    if (!PyUnicode_Check(name)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'name' must be str or None, not %T", function, name);
        return -1;
    }
    return cvkit::utf8_from_str(name, out);
}

int subtitle_format_from_py(PyObject* kind, const char* function, SubtitleFormat& out) {
    if (!PyUnicode_Check(kind)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'kind' must be str, not %T", function, kind);
        return -1;
    }
    std::string name;
    if (cvkit::utf8_from_str(kind, name) < 0) return -1;
    // An exception thrown by format_named must not pass through the C API, so cvkit::guarded turns
    // it into a Python one and -1.
    return cvkit::guarded([&] { out = format_named(name); });
}

PyObject* subtitle_result_to_py(const RewriterState& state, const SubtitleResult& result, PyObject* keys) {
    Filling seq(state.result_type);
    // The puts follow result_fields one for one. PyBytes_FromStringAndSize copies the data, so the
    // Python object doesn't depend on `result` once this returns.
    if (!seq ||
        seq.put(PyBytes_FromStringAndSize(result.data.data(), static_cast<Py_ssize_t>(result.data.size()))) < 0 ||
        seq.put(cues_to_py(state.cue_type, result.cues)) < 0 ||
        seq.put(key_counts_to_py(result.key_counts, keys)) < 0 || seq.put(notes_to_py(result.notes)) < 0 ||
        seq.put(PyBool_FromLong(result.is_subtitle)) < 0 || seq.put(shadowed_to_py(result.shadowed, keys)) < 0) {
        return nullptr;
    }
    return seq.release();
}

int add_subtitle_objects(PyObject* module, RewriterState& state) {
    // The types go into `state` before read_cues is added, since that function takes
    // track_cue_type from there when called.
    if (add_type(module, state.result_type, result_desc, "SubtitleResult") < 0 ||
        add_type(module, state.cue_type, cue_desc, "SubtitleCue") < 0 ||
        add_type(module, state.track_cue_type, track_cue_desc, "TrackCue") < 0) {
        return -1;
    }
    return PyModule_AddFunctions(module, read_cues_defs);
}
