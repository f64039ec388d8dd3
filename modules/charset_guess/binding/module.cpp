// The extension module c_vernifier._uchardet: uchardet's guess of a text's
// encoding, made without the interpreter lock.
#include <cvkit/cvkit.hpp>

#include <string>

#include "uchardet_guess.h"

namespace {

cvkit::ModuleRecord module_record{"_uchardet", "c_vernifier._uchardet"};

const char* const detect_doc =
    "detect(data)\n--\n\n"
    "uchardet's name for the encoding of data (bytes or bytearray), such as 'WINDOWS-1250'; '' when it cannot tell.";

PyObject* detect(PyObject*, PyObject* const* args) {
    std::string data;  // a copy: a bytearray may change while the lock is released
    std::string charset;
    if (cvkit::bytes_from_py(args[0], data) < 0 || cvkit::without_lock([&] { charset = uchardet_charset(data); }) < 0) {
        return nullptr;
    }
    return cvkit::str_from_utf8(charset);
}

const char* const detect_params[] = {"data"};
const cvkit::FunctionSpec detect_spec = {{"detect", detect_params, 1}, nullptr, detect_doc, nullptr, detect};

const cvkit::FunctionSpec* const functions[] = {&detect_spec};

int fill_module(PyObject* module) { return cvkit::add_functions(module, module_record.full_name, functions); }

}  // namespace

PyMODINIT_FUNC PyInit__uchardet(void) { return cvkit::init_module<module_record, fill_module>(); }
