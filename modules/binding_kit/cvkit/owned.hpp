// Move-only owner of one strong reference.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace cvkit {

// Holds at most one strong reference and drops it on destruction, reset or being assigned over; an
// empty owner holds null, and moving from an owner or calling release() leaves it empty.
class Owned {
public:
    Owned() noexcept = default;
    // Takes over `obj`, which may be null.
    explicit Owned(PyObject* obj) noexcept : obj_(obj) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : obj_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Owned() { Py_XDECREF(obj_); }

    // Adds a reference of its own, so the caller's borrowed one is untouched; null gives an empty
    // owner.
    static Owned borrow(PyObject* obj) noexcept { return Owned(Py_XNewRef(obj)); }

    PyObject* get() const noexcept { return obj_; }
    PyObject* release() noexcept { return std::exchange(obj_, nullptr); }
    void reset(PyObject* obj = nullptr) noexcept {
        // The new pointer is stored before the old reference is dropped, because that drop can run
        // Python code, which must not find the old pointer still here.
        PyObject* old = std::exchange(obj_, obj);
        Py_XDECREF(old);
    }
    explicit operator bool() const noexcept { return obj_ != nullptr; }

private:
    PyObject* obj_ = nullptr;
};

}  // namespace cvkit
