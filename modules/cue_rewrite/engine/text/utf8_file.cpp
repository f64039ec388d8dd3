// Block-wise UTF-8 validation of a file, for callers that must not hold a
// second copy of it.
#include "text/utf8_file.h"

#include <unistd.h>

#include <cerrno>

#include "files/regular_file.h"
#include "text/utf8_check.h"

namespace {

// The longest well-formed sequence: an ill-formed one this close to the end
// of a block may be a whole one cut by the block's end.
const size_t kLongestSequence = 4;

}  // namespace

bool is_utf8_file(const std::string& path) {
    RegularFile file(path);
    bool valid = file.is_open();
    // Bytes not yet known to be well-formed: a cut-off sequence carried from
    // the last block, then the next block.
    std::string pending;
    char block[65536];
    while (valid) {
        ssize_t n = ::read(file.descriptor(), block, sizeof block);
        if (n < 0) {
            valid = errno == EINTR;
            continue;
        }
        if (n == 0) {
            valid = pending.empty();  // what is carried to the end is cut off
            break;
        }
        pending.append(block, static_cast<size_t>(n));
        size_t offset = first_invalid_utf8(pending);
        if (offset == std::string::npos) {
            pending.clear();
        } else if (pending.size() - offset < kLongestSequence) {
            pending.erase(0, offset);
        } else {
            valid = false;
        }
    }
    return valid;
}
