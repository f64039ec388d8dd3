// Struct sequences for subtitle results and cues, and read_cues.
#include "subtitle_objects.h"

#include <cvkit/cvkit.hpp>

#include "subtitle_error_type.h"

using cvkit::Owned;

namespace {

PyTypeObject* result_type;     // kept for the process
PyTypeObject* cue_type;        // kept for the process
PyTypeObject* track_cue_type;  // kept for the process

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
    explicit Filling(PyTypeObject* type) : seq_(PyStructSequence_New(type)) {}
    // Takes `value`, a new reference or null after a failure.
    bool put(PyObject* value) {
        if (!value) return false;
        PyStructSequence_SetItem(seq_.get(), next_++, value);
        return true;
    }
    bool started() const { return static_cast<bool>(seq_); }
    PyObject* release() { return seq_.release(); }

private:
    Owned seq_;
    Py_ssize_t next_ = 0;
};

PyObject* cue_to_py(const CueRewrite& cue) {
    Filling seq(cue_type);
    if (!seq.started() || !seq.put(PyLong_FromSize_t(cue.position)) || !seq.put(cvkit::str_from_utf8(cue.number)) ||
        !seq.put(PyLong_FromLongLong(cue.start_ms)) || !seq.put(PyLong_FromLongLong(cue.end_ms))) {
        return nullptr;
    }
    Owned before(cvkit::str_from_utf8(cue.before));
    if (!before) return nullptr;
    // Most cues keep their text: one str serves as both.
    PyObject* after = cue.after == cue.before ? Py_NewRef(before.get()) : cvkit::str_from_utf8(cue.after);
    if (!seq.put(before.release()) || !seq.put(after)) return nullptr;
    return seq.release();
}

PyObject* track_cue_to_py(const CueText& cue) {
    Filling seq(track_cue_type);
    if (!seq.started() || !seq.put(PyLong_FromSize_t(cue.position)) || !seq.put(cvkit::str_from_utf8(cue.number)) ||
        !seq.put(PyLong_FromLongLong(cue.start_ms)) || !seq.put(PyLong_FromLongLong(cue.end_ms)) ||
        !seq.put(PyLong_FromSize_t(cue.line)) || !seq.put(cvkit::str_from_utf8(cue.text))) {
        return nullptr;
    }
    return seq.release();
}

template <class Item, class Convert>
PyObject* list_of(const std::vector<Item>& items, Convert convert) {
    Owned list(PyList_New(static_cast<Py_ssize_t>(items.size())));
    if (!list) return nullptr;
    for (size_t k = 0; k < items.size(); ++k) {
        PyObject* item = convert(items[k]);
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), item);
    }
    return list.release();
}

PyObject* key_counts_to_py(const std::vector<KeyCount>& counts, PyObject* keys) {
    Owned tuple(PyTuple_New(static_cast<Py_ssize_t>(counts.size())));
    if (!tuple) return nullptr;
    for (size_t k = 0; k < counts.size(); ++k) {
        PyObject* pair = key_count_to_py(keys, counts[k].index, counts[k].count);
        if (!pair) return nullptr;
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(k), pair);
    }
    return tuple.release();
}

PyObject* shadowed_to_py(const std::vector<ShadowedKey>& shadowed, PyObject* keys) {
    Owned tuple(PyTuple_New(static_cast<Py_ssize_t>(shadowed.size())));
    if (!tuple) return nullptr;
    for (size_t k = 0; k < shadowed.size(); ++k) {
        PyObject* key = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(shadowed[k].index));  // borrowed
        PyObject* by = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(shadowed[k].by));      // borrowed
        PyObject* entry = Py_BuildValue("(OOn)", key, by, static_cast<Py_ssize_t>(shadowed[k].cues));
        if (!entry) return nullptr;
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(k), entry);
    }
    return tuple.release();
}

PyObject* notes_to_py(const std::vector<std::string>& notes) {
    Owned tuple(PyTuple_New(static_cast<Py_ssize_t>(notes.size())));
    if (!tuple) return nullptr;
    for (size_t k = 0; k < notes.size(); ++k) {
        PyObject* note = cvkit::str_from_escaped_bytes(notes[k]);
        if (!note) return nullptr;
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(k), note);
    }
    return tuple.release();
}

// ------------------------------------------------------------- read_cues

const char* const read_cues_params[] = {"data", "kind", "name", "strict"};
const cvkit::Signature read_cues_signature = {"read_cues", read_cues_params, 4, 2};

// `strict` is exactly True or False (False when not given).
int policy_from_py(PyObject* strict, CuePolicy& out) {
    out = CuePolicy::lenient;
    if (!strict) return 0;
    if (!PyBool_Check(strict)) {
        PyErr_Format(PyExc_TypeError, "read_cues() argument 'strict' must be bool, not %.200s",
                     Py_TYPE(strict)->tp_name);
        return -1;
    }
    out = strict == Py_True ? CuePolicy::strict : CuePolicy::lenient;
    return 0;
}

PyObject* read_cues(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[4];
    if (cvkit::bind_arguments(read_cues_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    BufferView data;
    SubtitleFormat format;
    std::string label;
    CuePolicy policy;
    if (data.acquire(bound[0], "read_cues", "data") < 0 || subtitle_format_from_py(bound[1], "read_cues", format) < 0 ||
        subtitle_label_from_py(bound[2], "read_cues", label) < 0 || policy_from_py(bound[3], policy) < 0) {
        return nullptr;
    }
    std::vector<CueText> cues;
    if (!without_lock_for_subtitles([&] { cues = read_subtitle(data.bytes(), format, label, policy); })) return nullptr;
    return list_of(cues, track_cue_to_py);
}

PyMethodDef read_cues_def = {
    "read_cues", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(read_cues)), METH_FASTCALL | METH_KEYWORDS,
    "read_cues(data, kind, name=None, strict=False)\n--\n\n"
    "The cues of a subtitle file's bytes (UTF-8, or UTF-16/UTF-32 by their mark) as a list of TrackCue; kind is "
    "'srt', 'ass' or 'vtt'; name, if given, names the data in error messages. With strict, what is read leniently "
    "otherwise (a cue without readable times, an ASS Format or Dialogue line short of fields) raises ValueError. "
    "A ValueError about the data has the attributes source, line and offset (None when not known), reason and "
    "found (what stood where something else was expected, or None)."};

int add_type(PyObject* module, PyTypeObject*& slot, PyStructSequence_Desc& desc, const char* name) {
    Owned type(reinterpret_cast<PyObject*>(PyStructSequence_NewType(&desc)));
    if (!type || PyModule_AddObjectRef(module, name, type.get()) < 0) return -1;
    Py_XSETREF(slot, reinterpret_cast<PyTypeObject*>(type.release()));
    return 0;
}

}  // namespace

PyObject* key_count_to_py(PyObject* keys, size_t index, size_t count) {
    PyObject* key = PyTuple_GET_ITEM(keys, static_cast<Py_ssize_t>(index));  // borrowed
    return Py_BuildValue("(On)", key, static_cast<Py_ssize_t>(count));
}

int BufferView::acquire(PyObject* obj, const char* function, const char* param) {
    if (!PyObject_CheckBuffer(obj)) {
        PyErr_Format(PyExc_TypeError, "%s() argument '%s' must be a bytes-like object, not %.200s", function, param,
                     Py_TYPE(obj)->tp_name);
        return -1;
    }
    if (PyObject_GetBuffer(obj, &buffer_, PyBUF_SIMPLE) < 0) return -1;
    held_ = true;
    return 0;
}

int subtitle_label_from_py(PyObject* name, const char* function, std::string& out) {
    if (!name || name == Py_None) {
        out = "subtitle data";
        return 0;
    }
    if (!PyUnicode_Check(name)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'name' must be str or None, not %.200s", function,
                     Py_TYPE(name)->tp_name);
        return -1;
    }
    return cvkit::utf8_from_str(name, out);
}

int subtitle_format_from_py(PyObject* kind, const char* function, SubtitleFormat& out) {
    if (!PyUnicode_Check(kind)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'kind' must be str, not %.200s", function, Py_TYPE(kind)->tp_name);
        return -1;
    }
    std::string name;
    if (cvkit::utf8_from_str(kind, name) < 0) return -1;
    return cvkit::guarded([&] { out = format_named(name); }) ? 0 : -1;
}

PyObject* subtitle_result_to_py(const SubtitleResult& result, PyObject* keys) {
    Filling seq(result_type);
    if (!seq.started() ||
        !seq.put(PyBytes_FromStringAndSize(result.data.data(), static_cast<Py_ssize_t>(result.data.size()))) ||
        !seq.put(list_of(result.cues, cue_to_py)) || !seq.put(key_counts_to_py(result.key_counts, keys)) ||
        !seq.put(notes_to_py(result.notes)) || !seq.put(PyBool_FromLong(result.is_subtitle)) ||
        !seq.put(shadowed_to_py(result.shadowed, keys))) {
        return nullptr;
    }
    return seq.release();
}

int add_subtitle_objects(PyObject* module) {
    if (add_type(module, result_type, result_desc, "SubtitleResult") < 0 ||
        add_type(module, cue_type, cue_desc, "SubtitleCue") < 0 ||
        add_type(module, track_cue_type, track_cue_desc, "TrackCue") < 0) {
        return -1;
    }
    Owned module_name(PyModule_GetNameObject(module));
    if (!module_name) return -1;
    Owned function(PyCFunction_NewEx(&read_cues_def, nullptr, module_name.get()));
    if (!function || PyModule_AddObjectRef(module, "read_cues", function.get()) < 0) return -1;
    return 0;
}
