/*
 * Turns an engine failure about subtitle data into a ValueError that also carries the place of the
 * failure. The exception object is built from the message, then given its attributes, and made the
 * current error last, so Python never sees it half filled. If a step fails on the way, the
 * exception of that step stays set instead.
 */
#include "subtitle_error_type.h"

#include <optional>
#include <string>

using cvkit::Owned;

namespace {

// Engine byte strings: names and lines may hold any bytes.
PyObject* text_or_none(const std::optional<std::string>& bytes) {
    if (!bytes) Py_RETURN_NONE;
    return cvkit::str_from_escaped_bytes(*bytes);
}

PyObject* number_or_none(std::optional<size_t> number) {
    if (!number) Py_RETURN_NONE;
    return PyLong_FromSize_t(*number);
}

// Sets `name` to `value` (a new reference, or null with an exception set).
int set_attribute(PyObject* exception, const char* name, PyObject* value) {
    Owned owned(value);
    return owned ? PyObject_SetAttrString(exception, name, owned.get()) : -1;
}

// 0, or -1 with an exception set.
int set_attributes(PyObject* exception, const SubtitleProblem& problem) {
    const std::optional<size_t> line = problem.line == 0 ? std::nullopt : std::optional<size_t>(problem.line);
    if (set_attribute(exception, "source", cvkit::str_from_escaped_bytes(problem.source)) < 0 ||
        set_attribute(exception, "line", number_or_none(line)) < 0 ||
        set_attribute(exception, "offset", number_or_none(problem.offset)) < 0 ||
        set_attribute(exception, "reason", cvkit::str_from_escaped_bytes(problem.reason)) < 0 ||
        set_attribute(exception, "found", text_or_none(problem.found)) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

void raise_subtitle_error(const SubtitleError& error) {
    const std::string message = error.what();
    Owned text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
    if (!text) return;
    // An instance is made here, not just a type and message, because the attributes need an object
    // to sit on.
    Owned exception(PyObject_CallOneArg(PyExc_ValueError, text.get()));
    if (!exception || set_attributes(exception.get(), error.problem()) < 0) return;
    PyErr_SetObject(PyExc_ValueError, exception.get());
}
