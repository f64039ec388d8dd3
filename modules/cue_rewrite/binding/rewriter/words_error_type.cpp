/*
 * Builds the Python class for words errors and turns an engine error into an instance of it.
 * add_words_error_type has to run first, because guarded_words takes the class from the module
 * state and passes it to raise_words_error. Raising makes the instance from the message, then sets
 * its attributes; a step that fails leaves its own Python exception set instead.
 */
#include "words_error_type.h"

#include <cvkit/cvkit.hpp>

using cvkit::Owned;

namespace {

const char* const words_error_doc = "A words file or word mapping that cannot make a Rewriter.\n\n"
                                    "path: the words file, or None for a mapping; key: the pattern concerned, or\n"
                                    "None when the whole file is at fault; index: that key's position in\n"
                                    "application order, or None.";

// Engine byte strings: patterns may hold any bytes a words file holds.
PyObject* text_or_none(const std::optional<std::string>& bytes) {
    if (!bytes) Py_RETURN_NONE;
    return cvkit::str_from_escaped_bytes(*bytes);
}

PyObject* index_or_none(const std::optional<size_t>& index) {
    if (!index) Py_RETURN_NONE;
    return PyLong_FromSize_t(*index);
}

int set_attributes(PyObject* exception, const WordsError& error, PyObject* path) {
    Owned key(text_or_none(error.key()));
    Owned index(index_or_none(error.index()));
    // An absent key or index is None, a non-null object, so null here means that a conversion
    // failed.
    if (!key || !index) return -1;
    if (PyObject_SetAttrString(exception, "path", path) < 0 ||
        PyObject_SetAttrString(exception, "key", key.get()) < 0 ||
        PyObject_SetAttrString(exception, "index", index.get()) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

int add_words_error_type(PyObject* module, RewriterState& state) {
    // These become class attributes, so an instance made directly from Python has all three names
    // too.
    Owned attributes(Py_BuildValue("{s:O,s:O,s:O}", "path", Py_None, "key", Py_None, "index", Py_None));
    if (!attributes) return -1;
    Owned type(
        PyErr_NewExceptionWithDoc("c_vernifier.WordsError", words_error_doc, PyExc_ValueError, attributes.get()));
    if (!type || PyModule_AddObjectRef(module, "WordsError", type.get()) < 0) return -1;
    // PyModule_AddObjectRef took its own reference, so this one can pass to the state.
    Py_XSETREF(state.words_error, type.release());
    return 0;
}

void raise_words_error(PyObject* words_error, const WordsError& error, PyObject* path) {
    const std::string message = error.what();
    // The message may quote bytes that are not UTF-8; a stray byte 0xff becomes the text \xff
    // instead of a decoding error.
    Owned text(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
    if (!text) return;
    Owned exception(PyObject_CallOneArg(words_error, text.get()));
    if (!exception || set_attributes(exception.get(), error, path) < 0) return;
    PyErr_SetObject(words_error, exception.get());
}
