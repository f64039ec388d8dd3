/*
 * Reads Python objects into the engine's IntervalVar and MatchesVar records, and builds a
 * dictionary back from an IntervalVar. A record reader checks for a mapping, then takes its fields
 * in a fixed order through fetch_field, each value being held only while it is converted. A
 * match's two cue lists go through intervals_from_py, which calls interval_from_py for the
 * elements. The first failure ends the read with -1 and a Python exception set. Field access uses
 * the interned names in `keys`, so prepare_conversion_constants must succeed first.
 */
#include "conversions.h"

#include <cvkit/cvkit.hpp>

#include <limits>
#include <string>

using cvkit::Owned;

namespace {

using Key = RecordKey;
const char* const key_text[kRecordKeyCount] = {"start", "end", "text", "original", "nl", "reference"};
PyObject* keys[kRecordKeyCount];

PyObject* key(Key k) { return keys[k]; }

int int32_from_long(PyObject* value, int32_t& out) {
    long wide = PyLong_AsLong(value);
    // -1 is also a legitimate value, so only a pending exception tells a failure from the number
    // -1.
    if (wide == -1 && PyErr_Occurred()) return -1;
    // Where long has 64 bits, 2147483648 passes PyLong_AsLong and is caught here; a 32-bit long
    // already overflowed in that call.
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "value too large to convert to int");
        return -1;
    }
    out = static_cast<int32_t>(wide);
    return 0;
}

// The object's own integer conversion (__int__), checked like int() does.
PyObject* converted_to_int(PyObject* obj) {
    PyNumberMethods* number = Py_TYPE(obj)->tp_as_number;
    if (!number || !number->nb_int) {
        PyErr_SetString(PyExc_TypeError, "an integer is required");
        return nullptr;
    }
    Owned result(number->nb_int(obj));
    // A null result leaves here too, with the exception that __int__ raised still set.
    if (!result || PyLong_CheckExact(result.get())) return result.release();
    if (!PyLong_Check(result.get())) {
        PyErr_Format(PyExc_TypeError, "__%.4s__ returned non-%.4s (type %.200s)", "int", "int",
                     Py_TYPE(result.get())->tp_name);
        return nullptr;
    }
    // A negative return means the warning filters turned the warning into an exception; the result
    // is then dropped and the conversion fails.
    if (PyErr_WarnFormat(PyExc_DeprecationWarning, 1,
                         "__int__ returned non-int (type %.200s).  The ability to return an instance of a strict "
                         "subclass of int is deprecated, and may be removed in a future version of Python.",
                         Py_TYPE(result.get())->tp_name) < 0) {
        return nullptr;
    }
    return result.release();
}

// Only an exact dict takes the direct lookup; a dict subclass goes through PyObject_GetItem, so
// its own __getitem__ or __missing__ still applies. A lookup error other than a missing key
// returns null with its exception left as it is.
PyObject* fetch(PyObject* item, PyObject* name) {
    if (!PyDict_CheckExact(item)) return PyObject_GetItem(item, name);
    PyObject* value = nullptr;
    if (PyDict_GetItemRef(item, name, &value) == 0) PyErr_SetObject(PyExc_KeyError, name);
    return value;
}

// Like fetch, but a missing key becomes ValueError, raised while the KeyError
// is handled (so the KeyError is its context).
PyObject* fetch_field(PyObject* obj, Key k) {
    PyObject* value = fetch(obj, key(k));
    if (value || !PyErr_ExceptionMatches(PyExc_KeyError)) return value;
    // The KeyError is taken out of the error indicator first, since PyErr_Format would otherwise
    // replace it and leave nothing to attach as context.
    PyObject* key_error = PyErr_GetRaisedException();
    PyErr_Format(PyExc_ValueError, "No value specified for struct attribute '%s'", key_text[k]);
    PyObject* value_error = PyErr_GetRaisedException();
    PyException_SetContext(value_error, key_error);  // steals key_error
    PyErr_SetRaisedException(value_error);
    return nullptr;
}

int int_field(PyObject* obj, PyObject* (*get)(PyObject*, Key), Key k, int32_t& out) {
    Owned value(get(obj, k));
    return value ? int_from_py(value.get(), out) : -1;
}

int bytes_field(PyObject* obj, Key k, std::string& out) {
    Owned value(fetch_field(obj, k));
    return value ? cvkit::bytes_from_py(value.get(), out) : -1;
}

int check_mapping(PyObject* obj) {
    if (PyMapping_Check(obj)) return 0;
    PyErr_Format(PyExc_TypeError, "Expected %s, got %.200s", "a mapping", Py_TYPE(obj)->tp_name);
    return -1;
}

int intervals_field(PyObject* obj, Key k, std::vector<IntervalVar>& out) {
    Owned value(fetch_field(obj, k));
    return value ? intervals_from_py(value.get(), out) : -1;
}

// PyDict_SetItem takes its own reference, so `number` can drop its one on return.
int set_int(PyObject* dict, Key k, int32_t value) {
    Owned number(PyLong_FromLong(value));
    return number ? PyDict_SetItem(dict, key(k), number.get()) : -1;
}

int set_bytes(PyObject* dict, Key k, const std::string& value) {
    Owned bytes(PyBytes_FromStringAndSize(value.data(), static_cast<Py_ssize_t>(value.size())));
    return bytes ? PyDict_SetItem(dict, key(k), bytes.get()) : -1;
}

}  // namespace

int prepare_conversion_constants() {
    // Slots already filled are kept, so a call after a failure makes only the names still absent.
    for (int k = 0; k < kRecordKeyCount; ++k) {
        if (!cvkit::interned(keys[k], key_text[k])) return -1;
    }
    return 0;
}

PyObject* record_key(RecordKey k) { return keys[k]; }

PyObject* fetch_cue_value(PyObject* item, RecordKey k) { return fetch(item, keys[k]); }

int int_from_py(PyObject* obj, int32_t& out) {
    // Most times are exact ints of one digit or two: read them in place.
    if (PyLong_CheckExact(obj) && PyUnstable_Long_IsCompact(reinterpret_cast<PyLongObject*>(obj))) {
        const Py_ssize_t value = PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(obj));
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            out = static_cast<int32_t>(value);
            return 0;
        }
    }
    // Subclasses of int are read by value without calling their __int__: True gives 1. An exact
    // int outside the int32_t range also comes here, to get its OverflowError.
    if (PyLong_Check(obj)) return int32_from_long(obj, out);
    Owned converted(converted_to_int(obj));
    return converted ? int32_from_long(converted.get(), out) : -1;
}

int interval_from_py(PyObject* obj, IntervalVar& out) {
    // The order decides which error is reported when several fields are bad. After a failure `out`
    // keeps the fields read before it, so callers must discard it.
    if (check_mapping(obj) < 0 || int_field(obj, fetch_field, kStart, out.start) < 0 ||
        int_field(obj, fetch_field, kEnd, out.end) < 0 || bytes_field(obj, kText, out.text) < 0 ||
        bytes_field(obj, kOriginal, out.original) < 0 || int_field(obj, fetch_field, kNl, out.nl) < 0) {
        return -1;
    }
    return 0;
}

int intervals_from_py(PyObject* obj, std::vector<IntervalVar>& out) {
    auto append = [&out](PyObject* element) {
        // Each element is read into a record of its own, so one that fails is not appended; the
        // elements before it stay in `out`.
        IntervalVar interval;
        if (interval_from_py(element, interval) < 0) return -1;
        return cvkit::guarded([&] { out.push_back(std::move(interval)); });
    };
    return cvkit::for_each_element(obj, append);
}

int match_from_py(PyObject* obj, MatchesVar& out) {
    // The keys "original" and "reference" hold lists of cues here, whereas a cue's own "original"
    // is a byte string.
    if (check_mapping(obj) < 0 || int_field(obj, fetch_field, kStart, out.start) < 0 ||
        int_field(obj, fetch_field, kEnd, out.end) < 0 || intervals_field(obj, kOriginal, out.original) < 0 ||
        intervals_field(obj, kReference, out.reference) < 0) {
        return -1;
    }
    return 0;
}

PyObject* interval_to_py(const IntervalVar& interval) {
    Owned dict(PyDict_New());
    // Insertion order is the order in which the dictionary iterates. Both texts go in as bytes,
    // not str, and a failure part way frees the unfinished dictionary.
    if (!dict || set_int(dict.get(), kStart, interval.start) < 0 || set_int(dict.get(), kEnd, interval.end) < 0 ||
        set_bytes(dict.get(), kText, interval.text) < 0 || set_bytes(dict.get(), kOriginal, interval.original) < 0 ||
        set_int(dict.get(), kNl, interval.nl) < 0) {
        return nullptr;
    }
    return dict.release();
}
