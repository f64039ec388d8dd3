// A Rewriter owns its rule, which never changes once made: the interpreter
// lock is released while the rule works, and any number of threads may use
// one Rewriter at the same time.
#include "rewriter_type.h"

#include <cvkit/cvkit.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "module_state.h"
#include "rewriter_api.h"
#include "subtitle_error_type.h"
#include "subtitle_objects.h"
#include "word_values.h"
#include "words_error_type.h"

using cvkit::Owned;

namespace {

// The fields are set once, in new_rewriter, and not changed until deallocation, which is what lets
// threads share an object without locking. keys[k] is the text of rule.pattern(k); changes and
// get_unbounded_keys use a rule index directly in the tuple, so the two must stay in step.
struct RewriterObject {
    PyObject_HEAD
    const CompiledRule* rule;
    PyObject* path;  // the words file as given (a str), or None
    PyObject* keys;  // tuple of str, in application order
};

RewriterObject* as_rewriter(PyObject* obj) { return reinterpret_cast<RewriterObject*>(obj); }

// Used as the rule's source where there is no words file: in from_mapping, and in restore when the
// path is None.
const char* const kMappingSource = "word mapping";

PyObject* keys_of(const CompiledRule& rule) {
    Owned keys(PyTuple_New(static_cast<Py_ssize_t>(rule.size())));
    if (!keys) return nullptr;
    for (size_t k = 0; k < rule.size(); ++k) {
        // Patterns may hold any bytes a words file holds.
        PyObject* key = cvkit::str_from_escaped_bytes(rule.pattern(k));
        // The unfilled slots of a new tuple are null, so dropping it half filled is fine.
        if (!key) return nullptr;
        // PyTuple_SET_ITEM takes over the reference to key, so it is not released here.
        PyTuple_SET_ITEM(keys.get(), static_cast<Py_ssize_t>(k), key);
    }
    return keys.release();
}

// A new instance owning `rule`.
PyObject* new_rewriter(PyTypeObject* type, std::unique_ptr<CompiledRule> rule, PyObject* path) {
    // Everything that can fail comes before rule.release(). If the keys or the allocation fail,
    // the unique_ptr still frees the rule; after the release, rewriter_dealloc is responsible for
    // it.
    Owned keys(keys_of(*rule));
    if (!keys) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    as_rewriter(self)->rule = rule.release();
    as_rewriter(self)->path = Py_NewRef(path);
    as_rewriter(self)->keys = keys.release();
    return self;
}

using cvkit::without_lock;

// ------------------------------------------------------------ construction

const char* const path_params[] = {"path", "order"};
// Two parameters, the first of them required. An order that was left out reaches key_order as a
// null pointer.
const cvkit::Signature constructor_signature = {"Rewriter", path_params, 2, 1};

// The `order` argument ("file", the order written, when left out); -1 with an
// exception for another value.
int key_order(const char* function, PyObject* given, KeyOrder& order) {
    order = KeyOrder::file;
    if (!given) return 0;
    // None is not the same as leaving the argument out: like any other non-str it falls through to
    // the ValueError, whereas markup accepts None.
    if (PyUnicode_Check(given)) {
        if (PyUnicode_EqualToUTF8(given, "file")) return 0;
        if (PyUnicode_EqualToUTF8(given, "bytes")) {
            order = KeyOrder::bytes;
            return 0;
        }
    }
    PyErr_Format(PyExc_ValueError, "%s() order must be 'bytes' or 'file', not %R", function, given);
    return -1;
}

// os.fspath(path) as an exact str, and its file-system bytes.
PyObject* words_path(PyObject* given, std::string& bytes) {
    Owned path(PyOS_FSPath(given));
    if (!path) return nullptr;
    // os.fspath may also return bytes, which are refused because the path attribute is to be a
    // str.
    if (!PyUnicode_Check(path.get())) {
        PyErr_Format(PyExc_TypeError, "Rewriter() path must be str or os.PathLike[str], not %T", path.get());
        return nullptr;
    }
    PyObject* encoded = nullptr;  // refuses zero bytes
    // Encodes with the file-system encoding, so the bytes are the name as the operating system
    // expects it, which need not be UTF-8. The result is a new reference, handed to owned at once.
    if (!PyUnicode_FSConverter(path.get(), &encoded)) return nullptr;
    Owned owned(encoded);
    if (cvkit::bytes_from_py(encoded, bytes) < 0) return nullptr;
    return path.release();
}

PyObject* rewriter_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    PyObject* bound[2];
    if (cvkit::bind_tuple_arguments(constructor_signature, args, kwds, bound) < 0) return nullptr;
    KeyOrder order;
    // Checked before the path is looked at, so a bad order is reported even when the words file
    // does not exist.
    if (key_order("Rewriter", bound[1], order) < 0) return nullptr;
    std::string bytes;
    Owned path(words_path(bound[0], bytes));
    if (!path) return nullptr;
    const RewriterState* state = type_state(type);
    if (!state) return nullptr;
    std::unique_ptr<CompiledRule> rule;
    // Loading the words and compiling the keys can both throw, so they run together under the
    // guard, and rule stays null if either fails. The order goes to the loader alone; CompiledRule
    // receives a list already arranged.
    if (guarded_words(*state, path.get(), [&] {
            rule = std::make_unique<CompiledRule>(
                CompiledRule::in_order(load_strict_words(bytes, order), words_file_source(bytes)));
        }) < 0) {
        return nullptr;
    }
    return new_rewriter(type, std::move(rule), path.get());
}

const char* const mapping_params[] = {"mapping", "order"};
const cvkit::Signature from_mapping_signature = {"from_mapping", mapping_params, 2, 1};

PyObject* from_mapping(PyObject* cls, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls);
    PyObject* bound[2];
    if (cvkit::bind_arguments(from_mapping_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    KeyOrder order;
    if (key_order("from_mapping", bound[1], order) < 0) return nullptr;
    WordValues values;
    // Reads the mapping's Python objects into plain values first; the rule is then compiled from
    // those values and does not go back to the mapping.
    if (word_values_from_mapping(bound[0], values) < 0) return nullptr;
    const RewriterState* state = type_state(type);
    if (!state) return nullptr;
    std::unique_ptr<CompiledRule> rule;
    // None takes the place of the file's path here and in the new object, and rewriter_repr relies
    // on it to tell a mapping from a file.
    if (guarded_words(*state, Py_None, [&] {
            rule = std::make_unique<CompiledRule>(
                CompiledRule::in_order(strict_words_from_values(values, kMappingSource, order), kMappingSource));
        }) < 0) {
        return nullptr;
    }
    return new_rewriter(type, std::move(rule), Py_None);
}

void rewriter_dealloc(PyObject* self) {
    // The type is read before tp_free, since self is gone afterwards. An instance of a heap type
    // holds a reference to its type, taken by tp_alloc, and it is given back last because the
    // type's own tp_free is still needed until then.
    PyTypeObject* type = Py_TYPE(self);
    delete as_rewriter(self)->rule;
    Py_XDECREF(as_rewriter(self)->path);
    Py_XDECREF(as_rewriter(self)->keys);
    type->tp_free(self);
    Py_DECREF(type);
}

// ---------------------------------------------------------------- rewriting

const char* const text_params[] = {"text", "markup"};
const char* const texts_params[] = {"texts", "markup"};
// bind_text puts the signature's name into its error messages, so it has to match the method name
// seen from Python.
const cvkit::Signature rewrite_signature = {"rewrite", text_params, 2, 1};
const cvkit::Signature rewrite_many_signature = {"rewrite_many", texts_params, 2, 1};
const cvkit::Signature changes_signature = {"changes", text_params, 2, 1};

// The markup a `markup` argument names: None (or not given) for none, else a
// format's name.
int markup_from_py(const char* function, PyObject* given, Markup& out) {
    out = Markup::none;
    if (!given || given == Py_None) return 0;
    if (!PyUnicode_Check(given)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'markup' must be str or None, not %T", function, given);
        return -1;
    }
    std::string name;
    if (cvkit::utf8_from_str(given, name) < 0) return -1;
    // Runs under the guard so that a name markup_named rejects by throwing becomes a -1 here
    // instead of escaping into the interpreter.
    return cvkit::guarded([&] { out = markup_named(name); });
}

// Binds `text` and `markup` of `signature`: the str itself (borrowed) in
// `given`, its UTF-8 in `out`.
int bind_text(const cvkit::Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
              PyObject*& given, std::string& out, Markup& markup) {
    PyObject* bound[2];
    if (cvkit::bind_arguments(signature, args, nargs, kwnames, bound) < 0) return -1;
    // Borrowed from the caller's arguments, which keep it alive until the method returns.
    given = bound[0];
    if (!PyUnicode_Check(given)) {
        PyErr_Format(PyExc_TypeError, "%s() argument 'text' must be str, not %T", signature.name, given);
        return -1;
    }
    // Markup is settled before the text is encoded, so a bad markup is reported first and costs no
    // copy of the text.
    if (markup_from_py(signature.name, bound[1], markup) < 0) return -1;
    return cvkit::utf8_from_str(given, out);
}

// The original object when it is an exact str and nothing changed.
PyObject* result_text(PyObject* original, std::string_view text, bool changed) {
    // Returning the same object saves a copy. An instance of a str subclass gets a new plain str
    // even when nothing changed, so the result's type does not depend on whether a key matched.
    if (!changed && PyUnicode_CheckExact(original)) return Py_NewRef(original);
    return cvkit::str_from_utf8(text);
}

PyObject* rewrite(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* given;
    std::string text;
    Markup markup;
    if (bind_text(rewrite_signature, args, nargs, kwnames, given, text, markup) < 0) return nullptr;
    const CompiledRule& rule = *as_rewriter(self)->rule;
    bool changed = false;
    // text is a private copy that gets edited in place, so other Python threads may run meanwhile.
    // No Python object may be touched inside the lambda. The rule stays valid because the caller
    // holds self for the length of the call.
    if (without_lock([&] {
            changed = markup == Markup::none ? rule.rewrite(text) : rewrite_outside_markup(text, markup, rule, nullptr);
        }) < 0) {
        return nullptr;
    }
    return result_text(given, text, changed);
}

// The texts of an iterable of str, each kept alive in `objects` and read
// through its UTF-8 form, which the str holds for as long as it lives.
int read_texts(PyObject* iterable, std::vector<Owned>& objects, std::vector<std::string_view>& texts) {
    return cvkit::for_each_element(iterable, [&](PyObject* item) {
        if (!PyUnicode_Check(item)) {
            // The number of texts accepted so far is the zero-based position of the bad one: for
            // ["a", "b", 3] the message says position 2.
            PyErr_Format(PyExc_TypeError, "rewrite_many() texts must be str, not %T (at position %zu)", item,
                         texts.size());
            return -1;
        }
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(item, &size);
        if (!data) return -1;
        // Both vectors grow together, so objects[k] is the owner of the characters texts[k] points
        // to. Dropping an entry from objects alone could leave its view dangling.
        return cvkit::guarded([&] {
            objects.push_back(Owned::borrow(item));
            texts.emplace_back(data, static_cast<size_t>(size));
        });
    });
}

PyObject* results_list(const std::vector<Owned>& objects, const std::vector<std::string_view>& texts,
                       const RewrittenBatch& batch) {
    // Counts along with list_of, so objects, texts and batch must all be in the order of the
    // input.
    size_t k = 0;
    return cvkit::list_of(objects, [&](const Owned& original) {
        const bool changed = batch.changed(k);
        // For an unchanged text the batch's copy is not consulted: an exact str is returned as it
        // is, and a subclass instance is rebuilt from its own view.
        PyObject* text = result_text(original.get(), changed ? batch.text(k) : texts[k], changed);
        ++k;
        return text;
    });
}

// The texts are read with the interpreter lock held, without copying, and
// rewritten without it; only making the result objects needs it again.
PyObject* rewrite_many(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[2];
    if (cvkit::bind_arguments(rewrite_many_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    // Iterating a bare text would rewrite its characters (or bytes) one by one.
    if (PyUnicode_Check(bound[0]) || PyBytes_Check(bound[0]) || PyByteArray_Check(bound[0])) {
        PyErr_Format(PyExc_TypeError, "rewrite_many() texts must be an iterable of str, not a single %T", bound[0]);
        return nullptr;
    }
    Markup markup;
    if (markup_from_py("rewrite_many", bound[1], markup) < 0) return nullptr;
    std::vector<Owned> objects;
    std::vector<std::string_view> texts;
    // The hint just sizes the vectors. It is 0 for an iterable that offers none, such as a
    // generator, and a wrong one does no harm to the result; a negative value means that asking
    // raised an exception.
    Py_ssize_t expected = PyObject_LengthHint(bound[0], 0);
    if (expected < 0 || cvkit::guarded([&] {
                            objects.reserve(static_cast<size_t>(expected));
                            texts.reserve(static_cast<size_t>(expected));
                        }) < 0) {
        return nullptr;
    }
    if (read_texts(bound[0], objects, texts) < 0) return nullptr;
    const CompiledRule& rule = *as_rewriter(self)->rule;
    RewrittenBatch batch;
    // The views point into the str objects held by objects, not into the caller's list, so another
    // thread may change that list while the rule works. objects must therefore outlive this step
    // and the building of the results.
    if (without_lock([&] {
            batch = markup == Markup::none ? rule.rewrite_all(texts) : rewrite_all_outside_markup(texts, markup, rule);
        }) < 0) {
        return nullptr;
    }
    return results_list(objects, texts, batch);
}

PyObject* changes(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* given;
    std::string text;
    Markup markup;
    if (bind_text(changes_signature, args, nargs, kwnames, given, text, markup) < 0) return nullptr;
    RewriterObject* rewriter = as_rewriter(self);
    std::vector<KeyChange> found;
    // One call serves plain text as well, with markup passed on as Markup::none. The text is
    // examined in a private copy, and the caller's str is left as it was.
    if (without_lock([&] { found = changes_outside_markup(text, markup, *rewriter->rule); }) < 0) return nullptr;
    // change.index is a position in application order, the order of the keys tuple, so the key's
    // existing str can be looked up there.
    return cvkit::list_of(
        found, [&](const KeyChange& change) { return key_count_to_py(rewriter->keys, change.index, change.matches); });
}

const char* const subtitle_params[] = {"data", "kind", "rewrite_markup", "name", "shadows"};
// Five parameters, of which data and kind are required.
const cvkit::Signature rewrite_subtitle_signature = {"rewrite_subtitle", subtitle_params, 5, 2};

// The file's bytes are read in place and rewritten without the interpreter
// lock; the buffer stays held, so its owner cannot change it meanwhile.
PyObject* rewrite_subtitle_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    PyObject* bound[5];
    if (cvkit::bind_arguments(rewrite_subtitle_signature, args, nargs, kwnames, bound) < 0) return nullptr;
    BufferView data;
    SubtitleFormat format;
    RewriteOptions options;
    // The indices follow subtitle_params, not the order of these calls: the name, bound[3], is
    // read before the flag in bound[2]. When both are wrong, the error about the name is the one
    // raised.
    if (data.acquire(bound[0], "rewrite_subtitle", "data") < 0 ||
        subtitle_format_from_py(bound[1], "rewrite_subtitle", format) < 0 ||
        subtitle_label_from_py(bound[3], "rewrite_subtitle", options.source) < 0 ||
        cvkit::flag_from_py(bound[2], "rewrite_subtitle() argument 'rewrite_markup' must be bool",
                            options.rewrite_markup) < 0 ||
        cvkit::flag_from_py(bound[4], "rewrite_subtitle() argument 'shadows' must be bool", options.find_shadows) < 0) {
        return nullptr;
    }
    RewriterObject* rewriter = as_rewriter(self);
    // Fetched while the lock is held, because the lookup is a Python call and may set an
    // exception.
    const RewriterState* state = type_state(Py_TYPE(self));
    if (!state) return nullptr;
    SubtitleResult result;
    if (without_lock_for_subtitles([&] { result = rewrite_subtitle(data.bytes(), format, *rewriter->rule, options); }) <
        0) {
        return nullptr;
    }
    // Back under the lock. The keys tuple is passed along so that the result can refer to the
    // existing key strings; data is still in scope here and is not let go before the conversion is
    // done.
    return subtitle_result_to_py(*state, result, rewriter->keys);
}

// ---------------------------------------------------------------- the rest

Py_ssize_t rewriter_length(PyObject* self) { return PyTuple_GET_SIZE(as_rewriter(self)->keys); }

PyObject* rewriter_repr(PyObject* self) {
    RewriterObject* rewriter = as_rewriter(self);
    Py_ssize_t count = PyTuple_GET_SIZE(rewriter->keys);
    // One key reads "1 key"; none reads "0 keys".
    const char* noun = count == 1 ? "key" : "keys";
    // Tested by identity with None. A file gives, for example, <Rewriter from 'words.txt', 3
    // keys>, where %R supplies the quotes.
    if (rewriter->path == Py_None) return PyUnicode_FromFormat("<Rewriter from a word mapping, %zd %s>", count, noun);
    return PyUnicode_FromFormat("<Rewriter from %R, %zd %s>", rewriter->path, count, noun);
}

// The tuple is immutable, so the object's own one can be handed out without a copy.
PyObject* get_keys(PyObject* self, void*) { return Py_NewRef(as_rewriter(self)->keys); }

// {"plain": n, "pcre2": n, "std::regex": n}: how many keys each matcher serves.
PyObject* get_engines(PyObject* self, void*) {
    const CompiledRule& rule = *as_rewriter(self)->rule;
    Py_ssize_t plain = 0, pcre2 = 0, std_regex = 0;
    for (size_t k = 0; k < rule.size(); ++k) {
        switch (rule.engine(k)) {
            case KeyEngine::plain:
                ++plain;
                break;
            case KeyEngine::pcre2:
                ++pcre2;
                break;
            case KeyEngine::std_regex:
                ++std_regex;
                break;
        }
    }
    // The "n" format reads a Py_ssize_t from the variable arguments, so the counters must keep
    // that type; a plain int could be read with the wrong size.
    return Py_BuildValue("{snsnsn}", "plain", plain, "pcre2", pcre2, "std::regex", std_regex);
}
// The keys std::regex serves, in application order: no bound holds their time.
PyObject* get_unbounded_keys(PyObject* self, void*) {
    RewriterObject* rewriter = as_rewriter(self);
    const CompiledRule& rule = *rewriter->rule;
    // Collected in a list because the number of such keys is not known beforehand, then returned
    // as a tuple like the keys attribute.
    Owned keys(PyList_New(0));
    if (!keys) return nullptr;
    for (size_t k = 0; k < rule.size(); ++k) {
        if (rule.engine(k) != KeyEngine::std_regex) continue;
        PyObject* key = PyTuple_GET_ITEM(rewriter->keys, static_cast<Py_ssize_t>(k));  // borrowed
        // PyList_Append takes its own reference, so the borrowed key needs no release.
        if (PyList_Append(keys.get(), key) < 0) return nullptr;
    }
    return PyList_AsTuple(keys.get());
}
PyObject* get_path(PyObject* self, void*) { return Py_NewRef(as_rewriter(self)->path); }

// (_restore, (path, ((pattern bytes, replacement bytes), ...))): the words
// themselves travel, not the file, which may have changed or be elsewhere.
PyObject* rewriter_reduce(PyObject* self, PyObject*) {
    RewriterObject* rewriter = as_rewriter(self);
    const RewriterState* state = type_state(Py_TYPE(self));
    if (!state) return nullptr;
    const CompiledRule& rule = *rewriter->rule;
    // The pairs are stored in application order, so restore needs no order argument to rebuild the
    // same sequence.
    Owned words(PyTuple_New(static_cast<Py_ssize_t>(rule.size())));
    if (!words) return nullptr;
    for (size_t k = 0; k < rule.size(); ++k) {
        const std::string& pattern = rule.pattern(k);
        const std::string& format = rule.format(k);
        // Pickles the raw bytes, not the strings in keys, which are an escaped form of the
        // patterns. The explicit lengths keep zero bytes inside a pattern or replacement, and y#
        // expects them as Py_ssize_t.
        PyObject* pair = Py_BuildValue("(y#y#)", pattern.data(), static_cast<Py_ssize_t>(pattern.size()), format.data(),
                                       static_cast<Py_ssize_t>(format.size()));
        if (!pair) return nullptr;
        PyTuple_SET_ITEM(words.get(), static_cast<Py_ssize_t>(k), pair);
    }
    // The O format adds references of its own, so words is still released here and the state keeps
    // its restore function.
    return Py_BuildValue("(O(OO))", state->restore, rewriter->path, words.get());
}

// The casts hide the real function types from the compiler, so the flags must agree with each
// signature: METH_FASTCALL | METH_KEYWORDS passes an argument array, its count and the keyword
// names. In the doc strings, the part before the "--" line is what Python shows as the signature,
// so its defaults have to be kept equal to those in the code.
PyMethodDef rewriter_methods[] = {
    {"rewrite", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rewrite)), METH_FASTCALL | METH_KEYWORDS,
     "rewrite($self, /, text, markup=None)\n--\n\n"
     "The text after every key in turn, as the modify mode rewrites a cue's text. With markup 'ass', 'srt' or 'vtt', "
     "the "
     "keys apply to the text between that format's markup only."},
    {"rewrite_many", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rewrite_many)),
     METH_FASTCALL | METH_KEYWORDS,
     "rewrite_many($self, /, texts, markup=None)\n--\n\n"
     "A list of the texts, each rewritten; the interpreter lock is released while the rule works."},
    {"changes", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(changes)), METH_FASTCALL | METH_KEYWORDS,
     "changes($self, /, text, markup=None)\n--\n\n"
     "The keys that change the text, in application order, each with how many matches it replaced."},
    {"rewrite_subtitle", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(rewrite_subtitle_method)),
     METH_FASTCALL | METH_KEYWORDS,
     "rewrite_subtitle($self, /, data, kind, rewrite_markup=False, name=None, shadows=False)\n--\n\n"
     "A SubtitleResult: the file's bytes (kind 'srt', 'ass' or 'vtt') with only its rewritten cue texts replaced, its "
     "cues "
     "before and after, the keys' match counts and notes. Markup stays unless rewrite_markup; name, if given, names "
     "the data in error messages. With shadows, the result's shadowed names the keys that matched nothing because "
     "an earlier key changed their cues first."},
    {"from_mapping", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(from_mapping)),
     METH_FASTCALL | METH_KEYWORDS | METH_CLASS,
     "from_mapping($type, /, mapping, order='file')\n--\n\n"
     "A Rewriter from a dict of pattern to replacement (str; None deletes; numbers and booleans as their text),\n"
     "applied in the mapping's own order or, with order='bytes', in byte order of the patterns."},
    {"__reduce__", rewriter_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The null in the setter's place makes each attribute read-only.
PyGetSetDef rewriter_getset[] = {
    {"keys", get_keys, nullptr, "The patterns, in application order.", nullptr},
    {"engines", get_engines, nullptr,
     "How many keys each matcher serves: plain words, PCRE2, and std::regex (the slow path, without a bound on its "
     "time; unbounded_keys names them).",
     nullptr},
    {"unbounded_keys", get_unbounded_keys, nullptr,
     "The keys std::regex serves, in application order: nothing bounds the time they may take on a text.", nullptr},
    {"path", get_path, nullptr, "The words file as given, or None for a mapping.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const char* const rewriter_doc =
    "Rewriter(path, order='file')\n--\n\n"
    "The replacement rule of a words file, every key compiled, for rewriting texts in memory;\n"
    "the keys apply in the order the file gives them or, with order='bytes', in byte order.";

// There is no tp_init slot: the object is complete when tp_new returns, and calling __init__ again
// cannot replace the rule while another thread is using it.
PyType_Slot rewriter_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(rewriter_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(rewriter_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(rewriter_repr)},
    {Py_tp_doc, const_cast<char*>(rewriter_doc)},
    {Py_tp_methods, rewriter_methods},
    {Py_tp_getset, rewriter_getset},
    {Py_sq_length, reinterpret_cast<void*>(rewriter_length)},
    {0, nullptr},
};

// Without Py_TPFLAGS_BASETYPE the class cannot be subclassed, so Py_TYPE(self) in the methods is
// this very class, and the type flag for immutability keeps its attributes from being reassigned.
PyType_Spec rewriter_spec = {
    "c_vernifier.Rewriter", sizeof(RewriterObject), 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, rewriter_slots,
};

// _restore(path, words): a Rewriter from pickled words.
PyObject* restore(PyObject* module, PyObject* args) {
    PyObject* path;
    PyObject* words;
    // path and words are borrowed from args. O! admits a tuple only, which the PyTuple_GET macros
    // below depend on.
    if (!PyArg_ParseTuple(args, "OO!:_restore", &path, &PyTuple_Type, &words)) return nullptr;
    WordList list;  // in application order, whichever order made it
    for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(words); ++k) {
        std::string pattern, format;
        PyObject* pair = PyTuple_GET_ITEM(words, k);  // borrowed
        if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2 ||
            cvkit::bytes_from_py(PyTuple_GET_ITEM(pair, 0), pattern) < 0 ||
            cvkit::bytes_from_py(PyTuple_GET_ITEM(pair, 1), format) < 0) {
            // A wrong shape sets no exception by itself, so the TypeError is raised here; a
            // failure inside bytes_from_py has already set one, and that is kept.
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "_restore() expects (bytes, bytes) pairs");
            return nullptr;
        }
        if (cvkit::guarded([&] { list.emplace_back(std::move(pattern), std::move(format)); }) < 0) return nullptr;
    }
    std::string source = kMappingSource;
    if (path != Py_None) {
        std::string bytes;
        // Applies the constructor's path checks to the pickled value and gets the bytes that name
        // the source. The file itself is not opened, so unpickling works where it does not exist.
        Owned checked(words_path(path, bytes));
        if (!checked) return nullptr;
        source = words_file_source(bytes);
    }
    const RewriterState* state = module_state(module);
    std::unique_ptr<CompiledRule> rule;
    // Compiled patterns are not part of the pickle, so the keys are compiled again here, which can
    // fail just as in the constructor.
    if (guarded_words(*state, path,
                      [&] { rule = std::make_unique<CompiledRule>(CompiledRule::in_order(list, source)); }) < 0) {
        return nullptr;
    }
    // Uses the class of the module object that _restore was called on, so the new instance belongs
    // to that module's state.
    return new_rewriter(state->rewriter_type, std::move(rule), path);
}

PyMethodDef restore_defs[] = {
    {"_restore", restore, METH_VARARGS, "Unpickles a Rewriter."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int add_rewriter_type(PyObject* module, RewriterState& state) {
    // Tying the type to the module is what allows type_state to find the state from the class
    // later.
    Owned type(PyType_FromModuleAndSpec(module, &rewriter_spec, nullptr));
    if (!type || PyModule_AddObjectRef(module, "Rewriter", type.get()) < 0 ||
        PyModule_AddFunctions(module, restore_defs) < 0) {
        return -1;
    }
    // PyModule_AddFunctions does not return the function objects, so the new one is read back from
    // the module. Pickles refer to it by its name there, so _restore must remain a module
    // attribute.
    Owned restorer(PyObject_GetAttrString(module, "_restore"));
    if (!restorer) return -1;
    // The state is filled after the last step that can fail. Py_XSETREF stores the new pointer
    // before dropping the old one, and accepts the null of a fresh state. PyModule_AddObjectRef
    // left our reference to the type with us, so it can be passed on to the state.
    Py_XSETREF(state.restore, restorer.release());
    Py_XSETREF(state.rewriter_type, reinterpret_cast<PyTypeObject*>(type.release()));
    return 0;
}
