/*
 * Runs a whole text through a fresh uchardet detector in one piece and returns a copy of the
 * charset name it reports.
 */
#include "uchardet_guess.h"

#include <memory>
#include <new>
#include <type_traits>

#include <uchardet/uchardet.h>

namespace {

struct DetectorDeleter {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter>;

}  // namespace

std::string uchardet_charset(std::string_view data) {
    Detector detector(uchardet_new());
    if (!detector) throw std::bad_alloc();
    // The library reports only an allocation failure here.
    if (uchardet_handle_data(detector.get(), data.data(), data.size()) != 0) throw std::bad_alloc();
    // Marks the end of the input, which lets the detector settle its answer, so the name is asked
    // for only afterwards.
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    // The name's storage belongs to the detector, which is deleted on return, hence the copy.
    return name ? std::string(name) : std::string();
}
