// A native function object that introspects like a Python function: name,
// qualified name, module, docstring, globals, a code object naming the
// parameters, annotations; binds as a method through __get__; vectorcall.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

#include "args.hpp"
#include "owned.hpp"

namespace cvkit {

// Runs a call once its arguments are bound. `func` is the function object
// (for its globals); `args` holds the bound values, the instance first for a
// method.
using FunctionBody = PyObject* (*)(PyObject* func, PyObject* const* args);

struct FunctionSpec {
    Signature signature;   // names the function; a method's `self` is not part of it
    const char* qualname;  // null: the name
    const char* doc;       // null: no docstring
    const char* const* annotations;  // name, value, ..., null; or null for none
    FunctionBody body;

    const char* name() const { return signature.name; }
};

struct FunctionObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    const FunctionSpec* spec;
    PyTypeObject* owner;  // the class of a method; null for a module function
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    PyObject* globals;
    PyObject* code;
    PyObject* annotations;
    PyObject* dict;
    PyObject* defaults;    // None, or the tuple of the last positional parameters' defaults
    PyObject* kwdefaults;  // None, or a dict of keyword-only parameters' defaults
};

namespace detail {

inline FunctionObject* as_function(PyObject* obj) { return reinterpret_cast<FunctionObject*>(obj); }

inline int check_method_self(FunctionObject* f, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs < 1) {
        PyErr_Format(PyExc_TypeError, "unbound method %U() needs an argument", f->qualname);
        return -1;
    }
    if (!PyObject_TypeCheck(args[0], f->owner)) {
        PyErr_Format(PyExc_TypeError, "descriptor '%U' requires a '%N' object but received a '%T'", f->name, f->owner,
                     args[0]);
        return -1;
    }
    return 0;
}

inline PyObject* function_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    FunctionObject* f = as_function(callable);
    Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    PyObject* bound[kMaxBoundArguments];
    Py_ssize_t skip = 0;
    if (f->owner) {
        if (check_method_self(f, args, nargs) < 0) return nullptr;
        bound[0] = args[0];
        skip = 1;
    }
    if (bind_arguments(f->spec->signature, args + skip, nargs - skip, kwnames, bound + skip) < 0) {
        return nullptr;
    }
    return f->spec->body(callable, bound);
}

inline PyObject* function_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (obj == nullptr || obj == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, obj);
}

inline PyObject* function_repr(PyObject* self) {
    return PyUnicode_FromFormat("<function %U at %p>", as_function(self)->qualname, self);
}

// Pickled by reference, like a Python function.
inline PyObject* function_reduce(PyObject* self, PyObject*) { return Py_NewRef(as_function(self)->qualname); }

inline int function_traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* f = as_function(self);
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(f->owner);
    Py_VISIT(f->name);
    Py_VISIT(f->qualname);
    Py_VISIT(f->module);
    Py_VISIT(f->doc);
    Py_VISIT(f->globals);
    Py_VISIT(f->code);
    Py_VISIT(f->annotations);
    Py_VISIT(f->dict);
    Py_VISIT(f->defaults);
    Py_VISIT(f->kwdefaults);
    return 0;
}

inline int function_clear(PyObject* self) {
    FunctionObject* f = as_function(self);
    Py_CLEAR(f->owner);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    Py_CLEAR(f->module);
    Py_CLEAR(f->doc);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->code);
    Py_CLEAR(f->annotations);
    Py_CLEAR(f->dict);
    Py_CLEAR(f->defaults);
    Py_CLEAR(f->kwdefaults);
    return 0;
}

inline void function_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    function_clear(self);
    type->tp_free(self);
    Py_DECREF(type);
}

inline PyObject* get_str_field(PyObject* self, void* offset) {
    PyObject* value = *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(self) + reinterpret_cast<size_t>(offset));
    return Py_NewRef(value);
}

inline int set_str_field(PyObject* self, PyObject* value, void* offset) {
    if (value == nullptr || !PyUnicode_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__name__ and __qualname__ must be set to a string object");
        return -1;
    }
    PyObject** slot = reinterpret_cast<PyObject**>(reinterpret_cast<char*>(self) + reinterpret_cast<size_t>(offset));
    Py_SETREF(*slot, Py_NewRef(value));
    return 0;
}

inline PyObject* get_annotations(PyObject* self, void*) {
    FunctionObject* f = as_function(self);
    if (!f->annotations && !(f->annotations = PyDict_New())) return nullptr;
    return Py_NewRef(f->annotations);
}

inline PyTypeObject* make_function_type() {
    static PyMemberDef members[] = {
        {"__vectorcalloffset__", Py_T_PYSSIZET, offsetof(FunctionObject, vectorcall), Py_READONLY, nullptr},
        {"__dictoffset__", Py_T_PYSSIZET, offsetof(FunctionObject, dict), Py_READONLY, nullptr},
        {"__module__", Py_T_OBJECT_EX, offsetof(FunctionObject, module), 0, nullptr},
        {"__doc__", Py_T_OBJECT_EX, offsetof(FunctionObject, doc), 0, nullptr},
        {"__globals__", Py_T_OBJECT_EX, offsetof(FunctionObject, globals), Py_READONLY, nullptr},
        {"__code__", Py_T_OBJECT_EX, offsetof(FunctionObject, code), Py_READONLY, nullptr},
        {"__defaults__", Py_T_OBJECT_EX, offsetof(FunctionObject, defaults), Py_READONLY, nullptr},
        {"__kwdefaults__", Py_T_OBJECT_EX, offsetof(FunctionObject, kwdefaults), Py_READONLY, nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    static PyGetSetDef getset[] = {
        {"__name__", get_str_field, set_str_field, nullptr, reinterpret_cast<void*>(offsetof(FunctionObject, name))},
        {"__qualname__", get_str_field, set_str_field, nullptr,
         reinterpret_cast<void*>(offsetof(FunctionObject, qualname))},
        {"__annotations__", get_annotations, nullptr, nullptr, nullptr},
        {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    static PyMethodDef methods[] = {
        {"__reduce__", function_reduce, METH_NOARGS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(function_dealloc)},
        {Py_tp_traverse, reinterpret_cast<void*>(function_traverse)},
        {Py_tp_clear, reinterpret_cast<void*>(function_clear)},
        {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
        {Py_tp_descr_get, reinterpret_cast<void*>(function_descr_get)},
        {Py_tp_repr, reinterpret_cast<void*>(function_repr)},
        {Py_tp_members, members},
        {Py_tp_getset, getset},
        {Py_tp_methods, methods},
        {0, nullptr},
    };
    static PyType_Spec spec = {
        "native_function",
        sizeof(FunctionObject),
        0,
        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR |
            Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
        slots,
    };
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
}

// The function type of this module, made once per process (borrowed).
inline PyTypeObject* function_type() {
    static PyTypeObject* type = nullptr;
    if (!type) type = make_function_type();
    return type;
}

// A code object whose argument names are the parameters, so that
// inspect.signature shows them.
inline PyObject* make_code(const FunctionSpec& spec, PyObject* qualname, bool method) {
    const Signature& sig = spec.signature;
    Py_ssize_t count = sig.count + (method ? 1 : 0);
    Py_ssize_t keyword_only = sig.count - sig.positional_count();
    Owned varnames(PyTuple_New(count));
    if (!varnames) return nullptr;
    for (Py_ssize_t k = 0; k < count; ++k) {
        const char* param = method ? (k == 0 ? "self" : sig.params[k - 1]) : sig.params[k];
        PyObject* name = PyUnicode_InternFromString(param);
        if (!name) return nullptr;
        PyTuple_SET_ITEM(varnames.get(), k, name);
    }
    Owned empty(reinterpret_cast<PyObject*>(PyCode_NewEmpty("<native>", spec.name(), 0)));
    if (!empty) return nullptr;
    Owned replace(PyObject_GetAttrString(empty.get(), "replace"));
    if (!replace) return nullptr;
    Owned kwargs(Py_BuildValue("{s:n,s:n,s:n,s:i,s:O,s:O}", "co_argcount", count - keyword_only, "co_kwonlyargcount",
                               keyword_only, "co_nlocals", count, "co_flags", CO_OPTIMIZED | CO_NEWLOCALS,
                               "co_varnames", varnames.get(), "co_qualname", qualname));
    if (!kwargs) return nullptr;
    return PyObject_VectorcallDict(replace.get(), nullptr, 0, kwargs.get());
}

inline PyObject* make_annotations(const FunctionSpec& spec) {
    Owned annotations(PyDict_New());
    if (!annotations) return nullptr;
    for (const char* const* pair = spec.annotations; pair && pair[0]; pair += 2) {
        Owned value(PyUnicode_FromString(pair[1]));
        if (!value || PyDict_SetItemString(annotations.get(), pair[0], value.get()) < 0) return nullptr;
    }
    return annotations.release();
}

inline PyObject* str_or_none(const char* text) { return text ? PyUnicode_FromString(text) : Py_NewRef(Py_None); }

}  // namespace detail

// A new function object for `spec`, which must outlive it. `owner` is the
// class for a method (whose first argument is the instance), else null.
inline PyObject* new_function(const FunctionSpec& spec, PyObject* module_name, PyObject* globals,
                              PyTypeObject* owner = nullptr) {
    PyTypeObject* type = detail::function_type();
    if (!type) return nullptr;
    Owned self(reinterpret_cast<PyObject*>(PyObject_GC_New(FunctionObject, type)));
    if (!self) return nullptr;
    FunctionObject* f = detail::as_function(self.get());
    f->vectorcall = detail::function_vectorcall;
    f->spec = &spec;
    f->owner = reinterpret_cast<PyTypeObject*>(Py_XNewRef(reinterpret_cast<PyObject*>(owner)));
    f->module = Py_NewRef(module_name);
    f->globals = Py_NewRef(globals);
    f->name = f->qualname = f->doc = f->code = f->annotations = f->dict = nullptr;
    f->defaults = Py_NewRef(Py_None);
    f->kwdefaults = Py_NewRef(Py_None);
    // Filled one at a time: each step may fail, and deallocation copes with
    // the fields still null.
    if (!(f->name = PyUnicode_FromString(spec.name())) ||
        !(f->qualname = PyUnicode_FromString(spec.qualname ? spec.qualname : spec.name())) ||
        !(f->doc = detail::str_or_none(spec.doc)) ||
        !(f->code = detail::make_code(spec, f->qualname, owner != nullptr)) ||
        !(f->annotations = detail::make_annotations(spec))) {
        return nullptr;
    }
    PyObject_GC_Track(self.get());
    return self.release();
}

// Shows the values a function uses for parameters left out (for
// introspection only: the body still gets null for them). `defaults` is a
// tuple for the last positional parameters, `kwdefaults` a dict for the
// keyword-only ones; either may be None.
inline void set_defaults(PyObject* func, PyObject* defaults, PyObject* kwdefaults) {
    FunctionObject* f = detail::as_function(func);
    Py_SETREF(f->defaults, Py_NewRef(defaults));
    Py_SETREF(f->kwdefaults, Py_NewRef(kwdefaults));
}

// The globals a function object was made with (borrowed).
inline PyObject* function_globals(PyObject* func) { return detail::as_function(func)->globals; }

// Binds a function object for each spec in the module's namespace, in order.
template <size_t N>
int add_functions(PyObject* module, const char* module_name, const FunctionSpec* const (&specs)[N]) {
    PyObject* globals = PyModule_GetDict(module);  // borrowed
    Owned name(PyUnicode_FromString(module_name));
    if (!name) return -1;
    for (const FunctionSpec* spec : specs) {
        Owned function(new_function(*spec, name.get(), globals));
        if (!function || PyDict_SetItemString(globals, spec->name(), function.get()) < 0) return -1;
    }
    return 0;
}

// Whether `obj` is a function object made from `spec`.
inline bool is_function_for(PyObject* obj, const FunctionSpec& spec) {
    return Py_IS_TYPE(obj, detail::function_type()) && detail::as_function(obj)->spec == &spec;
}

}  // namespace cvkit
