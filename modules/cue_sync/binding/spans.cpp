#include "spans.h"

#include <cvkit/cvkit.hpp>

using cvkit::Owned;

namespace {

// An int that is not a bool, read as milliseconds.
int time_from_py(PyObject* value, const char* function, const char* param, Py_ssize_t index, int64_t& out) {
    if (!PyLong_Check(value) || PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s(): %s[%zd]: times must be int milliseconds, not %T", function, param, index,
                     value);
        return -1;
    }
    int overflow = 0;
    long long time = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (time == -1 && PyErr_Occurred()) return -1;
    // Far beyond any film, and far enough from the limits that differences fit.
    constexpr long long kLimit = 1LL << 53;
    if (overflow != 0 || time > kLimit || time < -kLimit) {
        PyErr_Format(PyExc_ValueError, "%s(): %s[%zd]: time %R is out of range", function, param, index, value);
        return -1;
    }
    out = time;
    return 0;
}

int span_from_py(PyObject* item, const char* function, const char* param, Py_ssize_t index, cue_sync::Span& out) {
    Owned pair(PySequence_Fast(item, ""));
    // Only "not iterable" becomes this message: any other failure (MemoryError,
    // an error raised by the item's own __iter__) comes through as it is.
    if (!pair && !PyErr_ExceptionMatches(PyExc_TypeError)) return -1;
    if (!pair || PySequence_Fast_GET_SIZE(pair.get()) != 2) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "%s(): %s[%zd] must be a (start_ms, end_ms) pair, not %T", function, param, index,
                     item);
        return -1;
    }
    if (time_from_py(PySequence_Fast_GET_ITEM(pair.get(), 0), function, param, index, out.start) < 0 ||
        time_from_py(PySequence_Fast_GET_ITEM(pair.get(), 1), function, param, index, out.end) < 0) {
        return -1;
    }
    if (out.end < out.start) {
        PyErr_Format(PyExc_ValueError, "%s(): %s[%zd] ends before it starts (%lld to %lld ms)", function, param, index,
                     static_cast<long long>(out.start), static_cast<long long>(out.end));
        return -1;
    }
    return 0;
}

}  // namespace

int spans_from_py(PyObject* track, const char* function, const char* param, std::vector<cue_sync::Span>& out) {
    // A string or a mapping iterates, but never as a track.
    if (PyUnicode_Check(track) || PyBytes_Check(track) || PyByteArray_Check(track) || PyDict_Check(track) ||
        (Py_TYPE(track)->tp_iter == nullptr && !PySequence_Check(track))) {
        PyErr_Format(PyExc_TypeError, "%s(): %s must be a sequence of (start_ms, end_ms) pairs, not %T", function,
                     param, track);
        return -1;
    }
    Py_ssize_t index = 0;
    return cvkit::for_each_element(track, [&](PyObject* item) {
        cue_sync::Span span;
        if (span_from_py(item, function, param, index++, span) < 0) return -1;
        return cvkit::guarded([&] { out.push_back(span); });
    });
}
