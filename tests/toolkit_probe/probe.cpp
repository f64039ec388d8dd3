// Test-only extension exercising the binding toolkit where the shipped
// modules cannot reach it from Python (every C++ exception kind, raw
// vectorcall keyword names).
#include <cvkit/cvkit.hpp>

#include <cstring>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

// Has no base class, so a handler for std::exception does not catch it; the thrown int is the
// other such case.
struct NotAStdException {};

// Every path throws: a name not listed, even a misspelt one, ends in NotAStdException.
void throw_kind(const std::string& kind) {
    if (kind == "bad_alloc") throw std::bad_alloc();
    if (kind == "bad_cast") throw std::bad_cast();
    if (kind == "bad_typeid") throw std::bad_typeid();
    if (kind == "domain_error") throw std::domain_error("domain");
    if (kind == "invalid_argument") throw std::invalid_argument("invalid");
    if (kind == "ios_failure") throw std::ios_base::failure("io");
    if (kind == "out_of_range") throw std::out_of_range("range");
    if (kind == "overflow_error") throw std::overflow_error("overflow");
    if (kind == "range_error") throw std::range_error("range error");
    if (kind == "underflow_error") throw std::underflow_error("underflow");
    if (kind == "runtime_error") throw std::runtime_error("runtime");
    if (kind == "logic_error") throw std::logic_error("logic");
    if (kind == "int") throw 42;
    throw NotAStdException();
}

PyObject* raise_cpp(PyObject*, PyObject* arg) {
    const char* kind = PyUnicode_AsUTF8(arg);
    // For anything but a str the conversion has already set the Python exception, so null is
    // passed straight on.
    if (!kind) return nullptr;
    std::string name(kind);
    if (cvkit::guarded([&] { throw_kind(name); }) < 0) return nullptr;
    Py_RETURN_NONE;
}

// raise_cpp_over(exception, kind, unlocked): `exception` is raised, then a
// guarded body (run without the lock when `unlocked`) throws `kind`; the
// Python exception must be what the caller sees.
PyObject* raise_cpp_over(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 3) {
        PyErr_SetString(PyExc_TypeError, "raise_cpp_over(exception, kind, unlocked)");
        return nullptr;
    }
    const char* kind = PyUnicode_AsUTF8(args[1]);
    if (!kind) return nullptr;
    // Copied while the lock is held, so the body run without the lock touches no Python object.
    std::string name(kind);
    const bool unlocked = PyObject_IsTrue(args[2]) == 1;
    // Raised before the body runs, so it is already pending when the C++ exception is caught and
    // converted.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(args[0])), args[0]);
    const int failed =
        unlocked ? cvkit::without_lock([&] { throw_kind(name); }) : cvkit::guarded([&] { throw_kind(name); });
    return failed < 0 ? nullptr : Py_NewRef(Py_None);
}

// vectorcall(func, args, kwnames, kwvalues): a raw vectorcall, so keyword
// names that the interpreter would refuse can reach the callee.
PyObject* vectorcall(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 4) {
        PyErr_SetString(PyExc_TypeError, "vectorcall(func, args, kwnames, kwvalues)");
        return nullptr;
    }
    // The three must be tuples, with one name in kwnames per keyword value; the size and item
    // macros below check nothing.
    PyObject* positional = args[1];
    PyObject* kwnames = args[2];
    PyObject* kwvalues = args[3];
    Py_ssize_t npos = PyTuple_GET_SIZE(positional);
    Py_ssize_t nkw = PyTuple_GET_SIZE(kwvalues);
    // Holds borrowed references, which stay valid because the caller's tuples outlive the call.
    // The size is tested before the array is filled.
    PyObject* stack[16];
    if (npos + nkw > 16) return PyErr_Format(PyExc_ValueError, "too many arguments");
    for (Py_ssize_t k = 0; k < npos; ++k)
        stack[k] = PyTuple_GET_ITEM(positional, k);
    for (Py_ssize_t k = 0; k < nkw; ++k)
        stack[npos + k] = PyTuple_GET_ITEM(kwvalues, k);
    // Keyword values follow the positional ones and are not counted in npos: (1, 2) with one
    // keyword value 3 gives the stack 1, 2, 3 and a count of 2. Without keywords the names must be
    // null.
    return PyObject_Vectorcall(args[0], stack, npos, nkw ? kwnames : nullptr);
}

// bind_optional(first, second=<unset>, third=<unset>): what the toolkit
// binds, with "unset" for an optional parameter not given.
const char* const optional_params[] = {"first", "second", "third"};
// Three parameters, of which the first is required.
const cvkit::Signature optional_signature = {"bind_optional", optional_params, 3, 1};

PyObject* bind_optional(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[3];
    if (cvkit::bind_arguments(optional_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    PyObject* unset = PyUnicode_FromString("unset");
    if (!unset) return nullptr;
    PyObject* result = Py_BuildValue("(OOO)", bound[0], bound[1] ? bound[1] : unset, bound[2] ? bound[2] : unset);
    Py_DECREF(unset);
    return result;
}

// bind_keyword_only(first, *, flag=<unset>)
const char* const keyword_only_params[] = {"first", "flag"};
// Differs from optional_signature in the additional last number, which goes with flag being
// accepted by keyword only.
const cvkit::Signature keyword_only_signature = {"bind_keyword_only", keyword_only_params, 2, 1, 1};

PyObject* bind_keyword_only(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[2];
    if (cvkit::bind_arguments(keyword_only_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    // The s format makes the str itself, so there is no temporary object to release here.
    return bound[1] ? Py_BuildValue("(OO)", bound[0], bound[1]) : Py_BuildValue("(Os)", bound[0], "unset");
}

// The flags tell the interpreter how to call the pointer, and the casts hide a mismatch from the
// compiler, so flags and parameter list must be changed together. The null entry ends the table.
PyMethodDef probe_methods[] = {
    {"bind_keyword_only", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(bind_keyword_only)),
     METH_FASTCALL | METH_KEYWORDS, nullptr},
    {"bind_optional", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(bind_optional)),
     METH_FASTCALL | METH_KEYWORDS, nullptr},
    {"raise_cpp", raise_cpp, METH_O, nullptr},
    {"raise_cpp_over", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(raise_cpp_over)), METH_FASTCALL,
     nullptr},
    {"vectorcall", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(vectorcall)), METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Must have static storage, since the module keeps pointing to it. The 0 means that the module has
// no state of its own.
PyModuleDef probe_def = {
    PyModuleDef_HEAD_INIT, "toolkit_probe", nullptr, 0, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

// The import system looks this function up by name, so the part after PyInit_ must equal the
// module's name, and it has to stay outside the unnamed namespace to be exported.
PyMODINIT_FUNC PyInit_toolkit_probe(void) { return PyModule_Create(&probe_def); }
