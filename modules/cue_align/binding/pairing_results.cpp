#include "pairing_results.h"

#include <cvkit/cvkit.hpp>

#include "conversions.h"
#include "converter_call.h"
#include "result_forms.h"

using cvkit::Owned;

namespace {

PyObject* interval_to_dict_name;
PyObject* match_to_dict_name;

// The converters found by name. A name is looked up anew for every group and
// every cue, but between two lookups with no Python code run in between the
// namespaces cannot change (the collector and signal handlers run only
// between bytecodes), so a name is kept until the next call into Python.
class Converters {
public:
    explicit Converters(PyObject* globals) : globals_(globals) {}

    // Borrowed, or null with an exception set.
    PyObject* match_to_dict() { return found(match_, match_to_dict_name, globals_); }
    PyObject* interval_to_dict(PyObject* globals) {
        if (globals != globals_) return found(interval_elsewhere_, interval_to_dict_name, globals);
        return found(interval_, interval_to_dict_name, globals);
    }
    // Calls `convert` with `arg`: Python code runs, so every name is looked
    // up again afterwards.
    PyObject* call(PyObject* convert, PyObject* arg) {
        Owned held = Owned::borrow(convert);
        interval_.reset();
        interval_elsewhere_.reset();
        match_.reset();
        return PyObject_CallOneArg(held.get(), arg);
    }

private:
    static PyObject* found(Owned& slot, PyObject* name, PyObject* globals) {
        if (!slot) slot.reset(cvkit::lookup_name(globals, name));
        return slot.get();
    }

    PyObject* globals_;  // borrowed
    Owned match_;
    Owned interval_;
    Owned interval_elsewhere_;
};

// The cues of one side of one group.
struct Members {
    PairingTrack& track;
    const std::size_t* positions;
    std::size_t count;

    CueObjects& operator[](std::size_t k) const { return track.cues[positions[k]]; }
};

// `value` is borrowed; null means its making failed.
int set_item(PyObject* dict, RecordKey k, PyObject* value) {
    return value ? PyDict_SetItem(dict, record_key(k), value) : -1;
}

int set_new_item(PyObject* dict, RecordKey k, PyObject* value) {
    Owned owned(value);
    return set_item(dict, k, owned.get());
}

// The cue with texts as str (as_str) or as bytes (as_bytes).
PyObject* cue_dict(CueObjects& cue, PyObject* (CueText::*text_form)()) {
    Owned dict(PyDict_New());
    if (!dict || set_item(dict.get(), kStart, cue.start.get()) < 0 || set_item(dict.get(), kEnd, cue.end.get()) < 0 ||
        set_item(dict.get(), kText, (cue.text.*text_form)()) < 0 ||
        set_item(dict.get(), kOriginal, (cue.original.*text_form)()) < 0 ||
        set_item(dict.get(), kNl, cue.nl.get()) < 0) {
        return nullptr;
    }
    return dict.release();
}

PyObject* cue_record(CueObjects& cue, Converters&, PyObject*) { return cue_dict(cue, &CueText::as_bytes); }

PyObject* cue_through_interval_to_dict(CueObjects& cue, Converters& converters, PyObject* globals) {
    PyObject* convert = converters.interval_to_dict(globals);
    if (!convert) return nullptr;
    return through_converter(
        convert, interval_to_dict_spec,
        [&] { return cue.result ? cue.result.release() : cue_dict(cue, &CueText::as_str); },
        [&] { return cue_record(cue, converters, nullptr); },
        [&](PyObject* record) { return converters.call(convert, record); });
}

using MakeCue = PyObject* (*)(CueObjects&, Converters&, PyObject*);

PyObject* members_list(const Members& members, MakeCue make, Converters& converters, PyObject* globals) {
    Owned list(cvkit::unfilled_list(members.count));
    if (!list) return nullptr;
    // The cues' objects lie anywhere in memory: fetching them all at once
    // overlaps the waits.
    for (std::size_t k = 0; k < members.count; ++k)
        members[k].prefetch();
    for (std::size_t k = 0; k < members.count; ++k) {
        PyObject* item = make(members[k], converters, globals);
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), item);
    }
    return cvkit::finished_list(list);
}

// The int of a group's bound: a member's own object for that value (the
// bound is always a member's start or end), else a new one.
PyObject* bound_int(int32_t value, const Members& original, const Members& reference, bool is_start) {
    for (const Members* side : {&original, &reference}) {
        for (std::size_t k = 0; k < side->count; ++k) {
            const std::size_t at = side->positions[k];
            const CueSpan& span = side->track.spans[at];
            if ((is_start ? span.start : span.end) == value) {
                const CueObjects& cue = side->track.cues[at];
                return Py_NewRef((is_start ? cue.start : cue.end).get());
            }
        }
    }
    return PyLong_FromLong(value);
}

// A group dictionary: its cues made by `make` (record dictionaries, or results
// through interval_to_dict).
PyObject* group_dict(const GroupBounds& bounds, const Members& original, const Members& reference, MakeCue make,
                     Converters& converters, PyObject* globals) {
    Owned dict(PyDict_New());
    if (!dict || set_new_item(dict.get(), kStart, bound_int(bounds.start, original, reference, true)) < 0 ||
        set_new_item(dict.get(), kEnd, bound_int(bounds.end, original, reference, false)) < 0 ||
        set_new_item(dict.get(), kOriginal, members_list(original, make, converters, globals)) < 0 ||
        set_new_item(dict.get(), kReference, members_list(reference, make, converters, globals)) < 0) {
        return nullptr;
    }
    return dict.release();
}

PyObject* group_through_match_to_dict(const GroupBounds& bounds, const Members& original, const Members& reference,
                                      Converters& converters) {
    PyObject* convert = converters.match_to_dict();
    if (!convert) return nullptr;
    return through_converter(
        convert, match_to_dict_spec,
        [&] {
            return group_dict(bounds, original, reference, cue_through_interval_to_dict, converters,
                              cvkit::function_globals(convert));
        },
        [&] { return group_dict(bounds, original, reference, cue_record, converters, nullptr); },
        [&](PyObject* group) { return converters.call(convert, group); });
}

}  // namespace

PyObject* pairing_results(const IntersectionPositions& found, PairingTrack& set_a, PairingTrack& set_b,
                          PyObject* globals) {
    if (!cvkit::interned(interval_to_dict_name, "interval_to_dict") ||
        !cvkit::interned(match_to_dict_name, "match_to_dict")) {
        return nullptr;
    }
    Converters converters(globals);
    Owned result(cvkit::unfilled_list(found.groups.size()));
    if (!result) return nullptr;
    std::size_t original_begin = 0;
    std::size_t reference_begin = 0;
    for (std::size_t k = 0; k < found.groups.size(); ++k) {
        const GroupBounds& bounds = found.groups[k];
        const Members original{set_a, found.original.data() + original_begin, bounds.original_end - original_begin};
        const Members reference{set_b, found.reference.data() + reference_begin,
                                bounds.reference_end - reference_begin};
        PyObject* item = group_through_match_to_dict(bounds, original, reference, converters);
        if (!item) return nullptr;
        PyList_SET_ITEM(result.get(), static_cast<Py_ssize_t>(k), item);
        original_begin = bounds.original_end;
        reference_begin = bounds.reference_end;
    }
    return cvkit::finished_list(result);
}

PyObject* scanned_cues_through_interval_to_dict(PairingTrack& track, const OverlapScan& scan, PyObject* globals) {
    if (!cvkit::interned(interval_to_dict_name, "interval_to_dict")) return nullptr;
    // The cues and their objects lie anywhere in memory: their loads are
    // started early and together, the cues' own entries while counting, the
    // objects they point to once the list is made.
    OverlapScan counting = scan;
    std::size_t count = 0;
    for (std::size_t k = counting.next(); k != OverlapScan::npos; k = counting.next(), ++count) {
        const CueObjects* cue = &track.cues[k];
        __builtin_prefetch(cue);
        __builtin_prefetch(reinterpret_cast<const char*>(cue + 1) - 1);
    }
    Owned list(cvkit::unfilled_list(count));
    if (!list) return nullptr;
    Converters converters(globals);
    OverlapScan fetching = scan;
    for (std::size_t k = 0; k < count; ++k)
        track.cues[fetching.next()].prefetch();
    OverlapScan filling = scan;
    for (std::size_t k = 0; k < count; ++k) {
        PyObject* item = cue_through_interval_to_dict(track.cues[filling.next()], converters, globals);
        if (!item) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(k), item);
    }
    return cvkit::finished_list(list);
}
