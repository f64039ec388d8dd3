/*
 * Exposes the grouping of two tracks' overlapping cues to Python. A call first turns both tracks
 * into spans and checks the share, stopping at the first failure with a null result. The grouping
 * itself then works on those C++ values alone, and its groups become a list of tuples of index
 * lists. The spec at the end binds the body to its parameter names, doc text and annotations.
 */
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

// A null value means the argument was omitted and selects the default. Ints are accepted, so 1
// reads as 1.0, but bool is a subclass of int and has to be refused by name.
int share_from_py(PyObject* value, double& out) {
    if (value == nullptr) {
        out = cue_sync::kDefaultMinShare;
        return 0;
    }
    if (PyBool_Check(value) || !(PyFloat_Check(value) || PyLong_Check(value))) {
        PyErr_Format(PyExc_TypeError, "overlap_groups(): min_share must be a float, not %T", value);
        return -1;
    }
    out = PyFloat_AsDouble(value);
    // -1.0 is both a possible value and the error marker, so only a pending exception tells them
    // apart; a plain -1.0 goes on to the range check.
    if (out == -1.0 && PyErr_Occurred()) return -1;
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(out > 0.0 && out <= 1.0)) {
        PyErr_Format(PyExc_ValueError, "overlap_groups(): min_share must be in (0, 1], got %R", value);
        return -1;
    }
    return 0;
}

PyObject* index_list(const std::vector<std::size_t>& indices) { return cvkit::list_of(indices, PyLong_FromSize_t); }

// (a_indices, b_indices)
PyObject* group_to_py(const cue_sync::OverlapGroup& group) {
    Owned a(index_list(group.a));
    // The second list is built only if the first succeeded, so no further call is made with an
    // exception pending.
    Owned b(a ? index_list(group.b) : nullptr);
    return b ? PyTuple_Pack(2, a.get(), b.get()) : nullptr;
}

PyObject* overlap_groups(PyObject*, PyObject* const* args) {
    std::vector<cue_sync::Span> a, b;
    double min_share = 0.0;
    std::vector<cue_sync::OverlapGroup> groups;
    if (spans_from_py(args[0], "overlap_groups", "a", a) < 0 || spans_from_py(args[1], "overlap_groups", "b", b) < 0 ||
        share_from_py(args[2], min_share) < 0 ||
        cvkit::guarded([&] { groups = cue_sync::overlap_groups(a, b, min_share); }) < 0) {
        return nullptr;
    }
    return cvkit::list_of(groups, group_to_py);
}

// The body reads args[0] to args[2] in this order, so the two must change together.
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
