#include "search_type.h"

#include <cvkit/cvkit.hpp>

#include <memory>
#include <vector>

#include "conversions.h"
#include "cue_align.h"
#include "cue_objects.h"
#include "pairing_results.h"
#include "result_forms.h"

using cvkit::Owned;

namespace {

struct SearchObject {
    PyObject_HEAD
    const PyIntervalSearchEntries* entries;
    IntervalSearch* cpp_search;
    // The cues' numbers and texts as read, in the index's order (by start),
    // which the results are made of. Only exact ints, strs and bytes, none of which can
    // refer back, so the class still takes no part in garbage collection.
    PairingTrack* cues;
};

PyTypeObject* search_type;  // the class (strong reference, kept for the process)
PyObject* module_globals;   // borrowed from the module, which lives forever
PyObject* method_name;
PyObject* empty_tuple;

SearchObject* as_search(PyObject* obj) { return reinterpret_cast<SearchObject*>(obj); }

PyObject* query(PyObject* self, int start_q, int end_q) {
    // Only reachable for an instance whose construction failed, kept alive
    // by a subclass's finalizer or seen through the garbage collector.
    const IntervalSearch* index = as_search(self)->cpp_search;
    if (!index) {
        PyErr_SetString(PyExc_RuntimeError, "PyIntervalSearch object has no index: its construction failed");
        return nullptr;
    }
    return scanned_cues_through_interval_to_dict(*as_search(self)->cues, index->scan_overlapping(start_q, end_q),
                                                 module_globals);
}

// A Python subclass's own find_overlapping_intervals, or null (no exception)
// when the instance uses the class's method.
PyObject* python_override(PyObject* self) {
    if (Py_TYPE(self) == search_type) return nullptr;
    Owned method(PyObject_GetAttr(self, method_name));
    if (!method) return nullptr;
    Owned own(PyObject_GetAttr(reinterpret_cast<PyObject*>(search_type), method_name));
    if (!own) return nullptr;
    if (PyMethod_Check(method.get()) && PyMethod_GET_FUNCTION(method.get()) == own.get()) return nullptr;
    return method.release();
}

PyObject* find_overlapping_intervals_entry(PyObject* self, int start_q, int end_q, int dispatch) {
    if (dispatch) {
        Owned override(python_override(self));
        if (PyErr_Occurred()) return nullptr;
        if (override) {
            Owned result(PyObject_CallFunction(override.get(), "ii", start_q, end_q));
            if (result && !PyList_CheckExact(result.get()) && result.get() != Py_None) {
                PyErr_Format(PyExc_TypeError, "Expected %s, got %.200s", "list", Py_TYPE(result.get())->tp_name);
                return nullptr;
            }
            return result.release();
        }
    }
    return query(self, start_q, end_q);
}

const PyIntervalSearchEntries entries = {find_overlapping_intervals_entry};

const char* const constructor_params[] = {"intervals"};
const cvkit::Signature constructor_signature = {"__cinit__", constructor_params, 1};

// The index holds the times; the texts stay with the cues' Python objects.
std::vector<IntervalVar> timed_records(const PairingTrack& track) {
    std::vector<IntervalVar> records(track.spans.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        records[k].start = track.spans[k].start;
        records[k].end = track.spans[k].end;
    }
    return records;
}

// The cues in the index's order, so a position found is a position here.
std::unique_ptr<PairingTrack> in_index_order(PairingTrack& given, const IntervalSearch& index) {
    auto ordered = std::make_unique<PairingTrack>();
    ordered->cues.reserve(given.cues.size());
    for (std::size_t k = 0; k < given.cues.size(); ++k) {
        ordered->cues.push_back(std::move(given.cues[index.given_position(k)]));
    }
    return ordered;
}

int build_index(SearchObject* self, PyObject* intervals) {
    if (cvkit::check_exact_type(intervals, &PyList_Type, "intervals", true) < 0) return -1;
    PairingTrack given;
    if (track_from_list(intervals, given, false) < 0) return -1;
    return cvkit::guarded([&] {
        auto index = std::make_unique<IntervalSearch>(timed_records(given));
        self->cues = in_index_order(given, *index).release();
        self->cpp_search = index.release();
    });
}

PyObject* search_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    Owned self(PyType_HasFeature(type, Py_TPFLAGS_IS_ABSTRACT) ? PyBaseObject_Type.tp_new(type, empty_tuple, nullptr)
                                                               : type->tp_alloc(type, 0));
    if (!self) return nullptr;
    as_search(self.get())->entries = &entries;
    as_search(self.get())->cpp_search = nullptr;
    as_search(self.get())->cues = nullptr;
    PyObject* bound[1];
    if (cvkit::bind_tuple_arguments(constructor_signature, args, kwds, bound) < 0 ||
        build_index(as_search(self.get()), bound[0]) < 0) {
        return nullptr;
    }
    return self.release();
}

void search_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    // A Python subclass's own deallocation has run its finalizer already.
    if (type->tp_dealloc == search_dealloc && type->tp_finalize && PyObject_CallFinalizerFromDealloc(self) < 0) {
        return;  // resurrected
    }
    delete as_search(self)->cpp_search;
    // Releasing exact ints, strs and bytes runs no Python code, so a pending
    // exception is left as it is.
    delete as_search(self)->cues;
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* find_overlapping_intervals(PyObject*, PyObject* const* args) {
    int32_t start_q = 0, end_q = 0;
    if (int_from_py(args[1], start_q) < 0 || int_from_py(args[2], end_q) < 0) return nullptr;
    return as_search(args[0])->entries->find_overlapping_intervals(args[0], start_q, end_q, 0);
}

PyObject* refuse_pickling(PyObject*, PyObject* const*) {
    PyErr_SetString(PyExc_TypeError, "no default __reduce__ due to non-trivial __cinit__");
    return nullptr;
}

const char* const query_params[] = {"start_q", "end_q"};
const char* const setstate_params[] = {"state"};

const cvkit::FunctionSpec find_spec = {
    {"find_overlapping_intervals", query_params, 2},
    "PyIntervalSearch.find_overlapping_intervals",
    "Wrapper for the find_overlapping_intervals method.",
    nullptr,
    find_overlapping_intervals,
};
const cvkit::FunctionSpec reduce_spec = {
    {"__reduce__", nullptr, 0}, "PyIntervalSearch.__reduce__", nullptr, nullptr, refuse_pickling,
};
const cvkit::FunctionSpec setstate_spec = {
    {"__setstate__", setstate_params, 1}, "PyIntervalSearch.__setstate__", nullptr, nullptr, refuse_pickling,
};

PyType_Slot search_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(search_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(search_dealloc)},
    {0, nullptr},
};

PyType_Spec search_spec = {
    "c_vernifier.cue_align.PyIntervalSearch", sizeof(SearchObject), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, search_slots,
};

int set_class_attr(PyTypeObject* type, const char* name, PyObject* value) {
    Owned owned(value);
    return owned ? PyDict_SetItemString(type->tp_dict, name, owned.get()) : -1;
}

int set_method(PyTypeObject* type, const cvkit::FunctionSpec& spec, PyObject* module_name) {
    return set_class_attr(type, spec.name(), cvkit::new_function(spec, module_name, module_globals, type));
}

// True when `type` still takes `name` from the base object.
int inherits_from_object(PyTypeObject* type, const char* name) {
    Owned own(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), name));
    if (!own) return -1;
    Owned base(PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyBaseObject_Type), name));
    if (!base) return -1;
    return own.get() == base.get();
}

// Instances cannot be pickled or copied: the class's own __reduce__ and
// __setstate__ refuse, unless the class already takes over pickling.
int install_pickling_refusal(PyTypeObject* type, PyObject* module_name) {
    int own_getstate = PyDict_ContainsString(type->tp_dict, "__getstate__");
    int default_reduce = own_getstate < 0 ? -1 : inherits_from_object(type, "__reduce__");
    int default_reduce_ex = default_reduce < 0 ? -1 : inherits_from_object(type, "__reduce_ex__");
    if (default_reduce_ex >= 0) {
        if (own_getstate || !default_reduce || !default_reduce_ex) return 0;
        if (set_method(type, reduce_spec, module_name) == 0 && set_method(type, setstate_spec, module_name) == 0) {
            return 0;
        }
    }
    // The set-up failed: report it under its own name.
    PyErr_Clear();
    PyErr_Format(PyExc_RuntimeError, "Unable to initialize pickling for %.200s", search_spec.name);
    return -1;
}

}  // namespace

int add_interval_search_type(PyObject* module, PyObject* module_name) {
    module_globals = PyModule_GetDict(module);
    if (!cvkit::interned(method_name, "find_overlapping_intervals")) return -1;
    if (!empty_tuple && !(empty_tuple = PyTuple_New(0))) return -1;
    Owned type(PyType_FromSpec(&search_spec));
    if (!type) return -1;
    PyTypeObject* tp = reinterpret_cast<PyTypeObject*>(type.get());
    void* table = const_cast<PyIntervalSearchEntries*>(&entries);
    if (set_class_attr(tp, "_native_entries", PyCapsule_New(table, kNativeEntriesCapsule, nullptr)) < 0 ||
        PyModule_AddObjectRef(module, "PyIntervalSearch", type.get()) < 0 ||
        install_pickling_refusal(tp, module_name) < 0 || set_method(tp, find_spec, module_name) < 0) {
        return -1;
    }
    // From here on the class's attributes are read-only from Python.
    tp->tp_flags |= Py_TPFLAGS_IMMUTABLETYPE;
    PyType_Modified(tp);
    Py_XSETREF(search_type, tp);
    type.release();
    return 0;
}
