#include "overlap_call.h"

#include <cmath>

#include "cue_sync.h"
#include "spans.h"

using cvkit::Owned;

namespace {

const char* const overlap_groups_doc = "overlap_groups(a, b, min_share=DEFAULT_MIN_SHARE)\n"
                                       "--\n\n"
                                       "Groups the cues of two tracks that overlap by at least min_share of the\n"
                                       "shorter one. a and b are sequences of (start_ms, end_ms) pairs; returns\n"
                                       "(a_indices, b_indices) per group, ordered by earliest start. Cues that\n"
                                       "pair with nothing are in no group.";

int share_from_py(PyObject* value, double& out) {
    if (value == nullptr) {
        out = cue_sync::kDefaultMinShare;
        return 0;
    }
    if (PyBool_Check(value) || !(PyFloat_Check(value) || PyLong_Check(value))) {
        PyErr_Format(PyExc_TypeError, "overlap_groups(): min_share must be a float, not %.200s",
                     Py_TYPE(value)->tp_name);
        return -1;
    }
    out = PyFloat_AsDouble(value);
    if (out == -1.0 && PyErr_Occurred()) return -1;
    if (!(out > 0.0 && out <= 1.0)) {
        PyErr_Format(PyExc_ValueError, "overlap_groups(): min_share must be in (0, 1], got %R", value);
        return -1;
    }
    return 0;
}

PyObject* index_list(const std::vector<std::size_t>& indices) {
    Owned list(PyList_New(static_cast<Py_ssize_t>(indices.size())));
    if (!list) return nullptr;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        PyObject* index = PyLong_FromSize_t(indices[k]);
        if (!index) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), index);
    }
    return list.release();
}

PyObject* groups_to_py(const std::vector<cue_sync::OverlapGroup>& groups) {
    Owned list(PyList_New(static_cast<Py_ssize_t>(groups.size())));
    if (!list) return nullptr;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        Owned a(index_list(groups[k].a));
        Owned b(a ? index_list(groups[k].b) : nullptr);
        PyObject* pair = b ? PyTuple_Pack(2, a.get(), b.get()) : nullptr;
        if (!pair) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), pair);
    }
    return list.release();
}

PyObject* overlap_groups(PyObject*, PyObject* const* args) {
    std::vector<cue_sync::Span> a, b;
    double min_share = 0.0;
    std::vector<cue_sync::OverlapGroup> groups;
    if (spans_from_py(args[0], "overlap_groups", "a", a) < 0 || spans_from_py(args[1], "overlap_groups", "b", b) < 0 ||
        share_from_py(args[2], min_share) < 0 ||
        !cvkit::guarded([&] { groups = cue_sync::overlap_groups(a, b, min_share); })) {
        return nullptr;
    }
    return groups_to_py(groups);
}

const char* const overlap_groups_params[] = {"a", "b", "min_share"};
const char* const overlap_groups_annotations[] = {
    "a",      "Iterable[tuple[int, int]]",         "b",     "Iterable[tuple[int, int]]", "min_share", "float",
    "return", "list[tuple[list[int], list[int]]]", nullptr,
};

}  // namespace

const cvkit::FunctionSpec overlap_groups_spec = {
    {"overlap_groups", overlap_groups_params, 3, 2},
    nullptr,
    overlap_groups_doc,
    overlap_groups_annotations,
    overlap_groups,
};
