// Byte-string conversions shared by both bindings.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <string_view>

#include "errors.hpp"
#include "owned.hpp"

namespace cvkit {

// Copies a bytearray's contents, or a bytes object's; any other type raises
// the interpreter's TypeError. Every byte is kept, zero bytes included.
inline int bytes_from_py(PyObject* obj, std::string& out) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyByteArray_Check(obj)) {
        data = PyByteArray_AS_STRING(obj);
        size = PyByteArray_GET_SIZE(obj);
    } else if (PyBytes_AsStringAndSize(obj, &data, &size) < 0) {
        return -1;
    }
    return guarded([&] { out.assign(data, static_cast<size_t>(size)); });
}

// UTF-8 bytes of an exact str (strict: a lone surrogate raises UnicodeEncodeError).
inline int utf8_from_str(PyObject* str, std::string& out) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(str, &size);
    if (!data) return -1;
    return guarded([&] { out.assign(data, static_cast<size_t>(size)); });
}

// An interned str kept in `slot` for the life of the process; null with an
// exception set when it cannot be made (a later call tries again).
inline PyObject* interned(PyObject*& slot, const char* text) {
    if (!slot) slot = PyUnicode_InternFromString(text);
    return slot;
}

// Calls `obj.encode("utf-8")` and copies the bytes it returns.
inline int encoded_utf8(PyObject* obj, std::string& out) {
    static PyObject* encode_name = nullptr;
    static PyObject* utf8_name = nullptr;
    if (!interned(encode_name, "encode") || !interned(utf8_name, "utf-8")) return -1;
    Owned encoded(PyObject_CallMethodOneArg(obj, encode_name, utf8_name));
    if (!encoded) return -1;
    return bytes_from_py(encoded.get(), out);
}

// A new str from UTF-8 bytes, decoded strictly by length.
inline PyObject* str_from_utf8(std::string_view bytes) {
    return PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict");
}

// A new str from bytes that need not be UTF-8: each byte that does not decode
// becomes a lone surrogate (U+DC80..U+DCFF), so no byte is lost.
inline PyObject* str_from_escaped_bytes(std::string_view bytes) {
    return PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
}

}  // namespace cvkit
