// Multi-phase import machinery: one interpreter per process, one module
// object per process, the version check and the traceback entry on failure.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <frameobject.h>

#include <cstdint>

#include "owned.hpp"

namespace cvkit {

// Process-wide record of one extension module.
struct ModuleRecord {
    const char* short_name;  // "cue_rewrite"
    const char* full_name;   // "c_vernifier.cue_rewrite"
    PyObject* module = nullptr;  // the module object once executed
    int64_t interpreter_id = -1;
};

namespace detail {

// Copies `spec.<from>` to `module.<to>`; a missing spec attribute is skipped,
// and so is None when `skip_none`.
inline int copy_spec_attr(PyObject* spec, PyObject* module, const char* from, const char* to, bool skip_none) {
    PyObject* value = nullptr;
    int found = PyObject_GetOptionalAttrString(spec, from, &value);
    if (found <= 0) return found;
    Owned owned(value);
    if (skip_none && value == Py_None) return 0;
    return PyObject_SetAttrString(module, to, value);
}

// Warns when the running interpreter is not the one the module was built for.
inline int check_runtime_version(const ModuleRecord& record) {
    PyObject* version = PySys_GetObject("version_info");  // borrowed
    if (!version) {
        PyErr_SetString(PyExc_RuntimeError, "sys.version_info is not available");
        return -1;
    }
    Owned major_obj(PySequence_GetItem(version, 0));
    Owned minor_obj(PySequence_GetItem(version, 1));
    if (!major_obj || !minor_obj) return -1;
    long major = PyLong_AsLong(major_obj.get());
    long minor = PyLong_AsLong(minor_obj.get());
    if ((major == -1 || minor == -1) && PyErr_Occurred()) return -1;
    if (major == PY_MAJOR_VERSION && minor == PY_MINOR_VERSION) return 0;
    return PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                            "compile time Python version %d.%d of module '%.100s' %s runtime version %d.%d",
                            PY_MAJOR_VERSION, PY_MINOR_VERSION, record.full_name, "does not match",
                            static_cast<int>(major), static_cast<int>(minor));
}

inline int register_in_sys_modules(const ModuleRecord& record, PyObject* module) {
    PyObject* modules = PyImport_GetModuleDict();  // borrowed
    int present = PyDict_ContainsString(modules, record.full_name);
    if (present != 0) return present < 0 ? -1 : 0;
    return PyDict_SetItemString(modules, record.full_name, module);
}

// Adds a traceback entry "init <full name>" to the pending exception.
inline void add_init_traceback(const ModuleRecord& record) {
    PyObject* exc = PyErr_GetRaisedException();
    Owned funcname(PyUnicode_FromFormat("init %s", record.full_name));
    const char* funcname_text = funcname ? PyUnicode_AsUTF8(funcname.get()) : nullptr;
    Owned code(funcname_text ? reinterpret_cast<PyObject*>(PyCode_NewEmpty(record.full_name, funcname_text, 0))
                             : nullptr);
    Owned globals(PyDict_New());
    Owned frame;
    if (code && globals) {
        frame.reset(reinterpret_cast<PyObject*>(
            PyFrame_New(PyThreadState_Get(), reinterpret_cast<PyCodeObject*>(code.get()), globals.get(), nullptr)));
    }
    PyErr_Clear();  // a failure to decorate must not replace the real error
    PyErr_SetRaisedException(exc);
    if (frame) PyTraceBack_Here(reinterpret_cast<PyFrameObject*>(frame.get()));
}

}  // namespace detail

// Creation step: the same module object for every import in the process.
inline PyObject* create_module(ModuleRecord& record, PyObject* spec) {
    int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (record.interpreter_id == -1) {
        record.interpreter_id = current;
    } else if (record.interpreter_id != current) {
        PyErr_SetString(
            PyExc_ImportError,
            "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return nullptr;
    }
    if (record.module) return Py_NewRef(record.module);
    Owned name(PyObject_GetAttrString(spec, "name"));
    if (!name) return nullptr;
    Owned module(PyModule_NewObject(name.get()));
    if (!module) return nullptr;
    if (detail::copy_spec_attr(spec, module.get(), "loader", "__loader__", false) < 0 ||
        detail::copy_spec_attr(spec, module.get(), "origin", "__file__", false) < 0 ||
        detail::copy_spec_attr(spec, module.get(), "parent", "__package__", false) < 0 ||
        detail::copy_spec_attr(spec, module.get(), "submodule_search_locations", "__path__", true) < 0) {
        return nullptr;
    }
    return module.release();
}

// Ends a failed execution step: marks the traceback and forgets the module
// object so that a later import starts afresh. Returns -1.
inline int fail_exec(ModuleRecord& record) {
    detail::add_init_traceback(record);
    Py_CLEAR(record.module);
    return -1;
}

// First half of the execution step. Returns 1 when `module` is already the
// initialised module (nothing more to do), 0 to go on filling it, and -1 on
// error; after its own failures the module is forgotten (see fail_exec).
inline int begin_exec(ModuleRecord& record, PyObject* module) {
    if (record.module) {
        if (record.module == module) return 1;
        PyErr_Format(PyExc_RuntimeError, "Module '%s' has already been imported. Re-initialisation is not supported.",
                     record.short_name);
        return -1;
    }
    record.module = Py_NewRef(module);
    Owned builtins(PyImport_ImportModule("builtins"));
    if (!builtins || PyObject_SetAttrString(module, "__builtins__", builtins.get()) < 0 ||
        detail::check_runtime_version(record) < 0 || detail::register_in_sys_modules(record, module) < 0) {
        return fail_exec(record);
    }
    return 0;
}

// The module definition's creation slot.
template <ModuleRecord& record>
PyObject* create_slot(PyObject* spec, PyModuleDef*) {
    return create_module(record, spec);
}

// The module definition's execution slot: `fill` completes the namespace and
// returns -1 with an exception set on failure.
template <ModuleRecord& record, int (*fill)(PyObject* module)>
int exec_slot(PyObject* module) {
    int begun = begin_exec(record, module);
    if (begun != 0) return begun < 0 ? -1 : 0;
    return fill(module) < 0 ? fail_exec(record) : 0;
}

// The body of a module's PyInit function: a definition, kept for the
// process, whose creation and execution slots are the two above.
template <ModuleRecord& record, int (*fill)(PyObject* module)>
PyObject* init_module() {
    static PyModuleDef_Slot slots[] = {
        {Py_mod_create, reinterpret_cast<void*>(create_slot<record>)},
        {Py_mod_exec, reinterpret_cast<void*>(exec_slot<record, fill>)},
        {0, nullptr},
    };
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, record.short_name, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr,
    };
    return PyModuleDef_Init(&definition);
}

}  // namespace cvkit
