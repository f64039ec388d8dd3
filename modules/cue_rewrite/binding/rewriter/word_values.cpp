// Integers are their decimal digits whatever their size; one beyond the
// range of a real is refused by the engine as a number that is not finite.
#include "word_values.h"

#include <cvkit/cvkit.hpp>

#include <cmath>

using cvkit::Owned;

namespace {

// The decimal digits of an integer beyond 64 bits (`sign` 1 or -1).
int big_integer_value(PyObject* value, int sign, WordValue& out) {
    // The double serves only as a range test, since it would lose digits. 2**70 fits, so it goes
    // on as the text "1180591620717411303424", while 10**400 overflows and becomes infinity. What
    // passes has at most 309 digits, well below Python's limit on converting an int to str.
    double real = PyLong_AsDouble(value);
    if (real == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return -1;
        PyErr_Clear();
        out = sign < 0 ? -HUGE_VAL : HUGE_VAL;
        return 0;
    }
    Owned digits(PyObject_Str(value));
    if (!digits) return -1;
    std::string text;
    if (cvkit::utf8_from_str(digits.get(), text) < 0) return -1;
    out = std::move(text);
    return 0;
}

int integer_value(PyObject* value, WordValue& out) {
    int overflow = 0;
    long long signed_value = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 is also a valid value, so only a pending exception marks failure. When the number is out
    // of range, `overflow` is 1 or -1 and no exception is set.
    if (signed_value == -1 && PyErr_Occurred()) return -1;
    if (!overflow) {
        out = static_cast<int64_t>(signed_value);
        return 0;
    }
    // Covers 2**63 up to 2**64 - 1. The largest of these equals the error value, hence the check
    // for an exception. 2**64 raises OverflowError, which is cleared before the digits are taken.
    // Numbers below -2**63 skip this step.
    if (overflow > 0) {
        unsigned long long unsigned_value = PyLong_AsUnsignedLongLong(value);
        if (!(unsigned_value == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
            out = static_cast<uint64_t>(unsigned_value);
            return 0;
        }
        PyErr_Clear();
    }
    return big_integer_value(value, overflow, out);
}

int word_value(PyObject* key, PyObject* value, WordValue& out) {
    if (value == Py_None) {
        out = nullptr;
    } else if (PyBool_Check(value)) {
        out = value == Py_True;
    } else if (PyLong_Check(value)) {
        return integer_value(value, out);
    } else if (PyFloat_Check(value)) {
        out = PyFloat_AS_DOUBLE(value);
    } else if (PyUnicode_Check(value)) {
        std::string text;
        if (cvkit::utf8_from_str(value, text) < 0) return -1;
        out = std::move(text);
    } else {
        PyErr_Format(PyExc_TypeError, "the replacement for key %R must be str, int, float, bool or None, not %T", key,
                     value);
        return -1;
    }
    return 0;
}

int add_pair(PyObject* key, PyObject* value, WordValues& out) {
    if (!PyUnicode_Check(key)) {
        PyErr_Format(PyExc_TypeError, "the keys of a word mapping must be str, not %T", key);
        return -1;
    }
    std::string pattern;
    WordValue replacement;
    // Both sides are converted before anything is appended, so a failing pair adds nothing, though
    // earlier pairs stay in `out`.
    if (cvkit::utf8_from_str(key, pattern) < 0 || word_value(key, value, replacement) < 0) return -1;
    return cvkit::guarded([&] { out.emplace_back(std::move(pattern), std::move(replacement)); });
}

}  // namespace

int word_values_from_mapping(PyObject* mapping, WordValues& out) {
    Owned items;
    // A dict, subclasses included, is read directly without calling an overridden items(). Other
    // objects need an items method, and PyMapping_Items collects what it gives into a list.
    if (PyDict_Check(mapping)) {
        items.reset(PyDict_Items(mapping));
    } else {
        int has_items = PyObject_HasAttrStringWithError(mapping, "items");
        // An error raised while looking up the attribute is passed on, not mistaken for a missing
        // one.
        if (has_items < 0) return -1;
        if (!has_items) {
            PyErr_Format(PyExc_TypeError, "a word mapping must be a dict of pattern to replacement, not %T", mapping);
            return -1;
        }
        items.reset(PyMapping_Items(mapping));
    }
    if (!items) return -1;
    return cvkit::for_each_element(items.get(), [&](PyObject* item) {
        if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != 2) {
            PyErr_SetString(PyExc_TypeError, "a word mapping's items() must give (pattern, replacement) pairs");
            return -1;
        }
        return add_pair(PyTuple_GET_ITEM(item, 0), PyTuple_GET_ITEM(item, 1), out);
    });
}
