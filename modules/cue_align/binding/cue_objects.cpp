#include "cue_objects.h"

#include <cvkit/cvkit.hpp>

#include <string>

#include "conversions.h"

using cvkit::Owned;

namespace {

// A str whose UTF-8 encoding would fail holds a lone surrogate, which only
// two- and four-byte kinds can.
bool has_surrogate(PyObject* str) {
    const int kind = PyUnicode_KIND(str);
    if (kind == PyUnicode_1BYTE_KIND) return false;
    const void* data = PyUnicode_DATA(str);
    const Py_ssize_t size = PyUnicode_GET_LENGTH(str);
    for (Py_ssize_t k = 0; k < size; ++k) {
        const Py_UCS4 c = PyUnicode_READ(kind, data, k);
        if (c >= 0xD800 && c <= 0xDFFF) return true;
    }
    return false;
}

// An exact bytes object with the contents bytes_from_py reads from `obj`.
PyObject* exact_bytes(PyObject* obj) {
    if (PyBytes_CheckExact(obj)) return Py_NewRef(obj);
    std::string contents;
    if (cvkit::bytes_from_py(obj, contents) < 0) return nullptr;
    return PyBytes_FromStringAndSize(contents.data(), static_cast<Py_ssize_t>(contents.size()));
}

PyObject* encoded(PyObject* value) {
    static PyObject* encode_name = nullptr;
    static PyObject* utf8_name = nullptr;
    if (!cvkit::interned(encode_name, "encode") || !cvkit::interned(utf8_name, "utf-8")) return nullptr;
    Owned result(PyObject_CallMethodOneArg(value, encode_name, utf8_name));
    return result ? exact_bytes(result.get()) : nullptr;
}

// A converted number as an exact int: the value itself when it is one.
int int_object(PyObject* item, RecordKey k, int32_t& number, Owned& out) {
    Owned value(fetch_cue_value(item, k));
    if (!value || int_from_py(value.get(), number) < 0) return -1;
    out = PyLong_CheckExact(value.get()) ? std::move(value) : Owned(PyLong_FromLong(number));
    return out ? 0 : -1;
}

int text_object(PyObject* item, RecordKey k, CueText& out) {
    Owned value(fetch_cue_value(item, k));
    return value ? out.read(value.get()) : -1;
}

// An exact int within int32_t, read in place.
bool plain_int(PyObject* value, int32_t& out) {
    if (!PyLong_CheckExact(value) || !PyUnstable_Long_IsCompact(reinterpret_cast<PyLongObject*>(value))) {
        return false;
    }
    const Py_ssize_t number = PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(value));
    out = static_cast<int32_t>(number);
    return number == out;
}

// The common cue dictionary already has the result form of its cue: an
// exact dict with exactly the five keys in the result's order, exact ints in
// range and exact strs that encode. Reading such a dict runs no Python code,
// so taking its entries in one pass gives what reading key by key gives, and
// a copy made now is the cue's result form. Any other item is left to the
// reading by key, with nothing changed.
bool read_result_shaped(PyObject* item, CueSpan& span, CueObjects& cue, bool result_forms) {
    constexpr RecordKey order[] = {kStart, kEnd, kText, kOriginal, kNl};
    if (!PyDict_CheckExact(item) || PyDict_GET_SIZE(item) != 5) return false;
    PyObject* values[5];
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    for (int k = 0; k < 5; ++k) {
        if (!PyDict_Next(item, &pos, &key, &values[k]) || key != record_key(order[k])) return false;
    }
    int32_t nl = 0;
    if (!plain_int(values[0], span.start) || !plain_int(values[1], span.end) || !plain_int(values[4], nl) ||
        !PyUnicode_CheckExact(values[2]) || has_surrogate(values[2]) || !PyUnicode_CheckExact(values[3]) ||
        has_surrogate(values[3])) {
        return false;
    }
    if (result_forms && !(cue.result = Owned(PyDict_Copy(item)))) {
        PyErr_Clear();  // the reading by key reports its own failures
        return false;
    }
    cue.start = Owned::borrow(values[0]);
    cue.end = Owned::borrow(values[1]);
    cue.text.read(values[2]);  // an exact str that encodes: kept as it is
    cue.original.read(values[3]);
    cue.nl = Owned::borrow(values[4]);
    return true;
}

// One cue dictionary: "start", "end", "text", "original" and "nl" in this
// order, each fetched by item access (KeyError for an exact dict without it)
// and converted, stopping at the first failure.
int cue_from_dict(PyObject* item, CueSpan& span, CueObjects& cue, bool result_forms) {
    if (read_result_shaped(item, span, cue, result_forms)) return 0;
    int32_t nl = 0;
    if (int_object(item, kStart, span.start, cue.start) < 0 || int_object(item, kEnd, span.end, cue.end) < 0 ||
        text_object(item, kText, cue.text) < 0 || text_object(item, kOriginal, cue.original) < 0 ||
        int_object(item, kNl, nl, cue.nl) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

int CueText::read(PyObject* value) {
    if (!PyUnicode_CheckExact(value)) {
        bytes_.reset(encoded(value));
        return bytes_ ? 0 : -1;
    }
    if (has_surrogate(value)) {
        // Raises the same UnicodeEncodeError as value.encode("utf-8").
        bytes_.reset(PyUnicode_AsUTF8String(value));
        if (!bytes_) return -1;
    }
    str_ = Owned::borrow(value);
    return 0;
}

PyObject* CueText::as_str() {
    if (!str_) {
        str_.reset(PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes_.get()), PyBytes_GET_SIZE(bytes_.get()), "strict"));
    }
    return str_.get();
}

PyObject* CueText::as_bytes() {
    if (!bytes_) bytes_.reset(PyUnicode_AsUTF8String(str_.get()));
    return bytes_.get();
}

int track_from_list(PyObject* list, PairingTrack& out, bool result_forms) {
    if (list == Py_None) {
        PyErr_SetString(PyExc_TypeError, "'NoneType' object is not iterable");
        return -1;
    }
    Owned held = Owned::borrow(list);
    // The length may change while the list is read; this is only a hint.
    const auto expected = static_cast<std::size_t>(PyList_GET_SIZE(list));
    if (cvkit::guarded([&] {
            out.spans.reserve(expected);
            out.cues.reserve(expected);
        }) < 0) {
        return -1;
    }
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(list); ++k) {
        Owned item = Owned::borrow(PyList_GET_ITEM(list, k));
        CueSpan span;
        CueObjects cue;
        if (cue_from_dict(item.get(), span, cue, result_forms) < 0) return -1;
        if (cvkit::guarded([&] {
                out.spans.push_back(span);
                out.cues.push_back(std::move(cue));
            }) < 0) {
            return -1;
        }
    }
    return 0;
}
