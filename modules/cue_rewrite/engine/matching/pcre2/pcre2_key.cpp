// Bounds: the match limit is a base of steps plus a number per subject byte,
// so a key that backtracks exponentially stops within a second on any short
// text, while a linear key gets through a text of many megabytes. The JIT
// runs on its small default stack and, when that is too small, once more on a
// heap stack of bounded size; the interpreter (used for anchored searches)
// has its heap bounded the same way.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "matching/pcre2/pcre2_key.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include <pcre2.h>

namespace {

constexpr uint64_t kBaseSteps = 10'000'000;
constexpr uint64_t kStepsPerByte = 100;
constexpr size_t kJitStackBytes = size_t{256} << 20;
constexpr uint32_t kHeapLimitKibibytes = 256 * 1024;

constexpr uint32_t kCompileOptions =
    PCRE2_CASELESS | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

// Per thread: a match context and match data, made at the first search.
class Scratch {
public:
    Scratch() : context_(pcre2_match_context_create(nullptr)) {
        if (context_ == nullptr) {
            throw std::bad_alloc();
        }
        pcre2_set_heap_limit(context_, kHeapLimitKibibytes);
    }
    ~Scratch() {
        pcre2_match_data_free(data_);
        pcre2_match_context_free(context_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    pcre2_match_context* context(size_t subject_bytes) {
        const uint64_t steps = kBaseSteps + kStepsPerByte * static_cast<uint64_t>(subject_bytes);
        pcre2_set_match_limit(context_, steps > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(steps));
        return context_;
    }

    pcre2_match_data* data(size_t pairs) {
        if (pairs > pairs_) {
            pcre2_match_data* grown = pcre2_match_data_create(static_cast<uint32_t>(pairs), nullptr);
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            pcre2_match_data_free(data_);
            data_ = grown;
            pairs_ = pairs;
        }
        return data_;
    }

private:
    pcre2_match_context* context_;
    pcre2_match_data* data_ = nullptr;
    size_t pairs_ = 0;
};

// A heap stack for the JIT, assigned to `context` for one search.
class JitStack {
public:
    explicit JitStack(pcre2_match_context* context)
        : context_(context), stack_(pcre2_jit_stack_create(32 * 1024, kJitStackBytes, nullptr)) {
        if (stack_ == nullptr) {
            throw std::bad_alloc();
        }
        pcre2_jit_stack_assign(context_, nullptr, stack_);
    }
    ~JitStack() {
        pcre2_jit_stack_assign(context_, nullptr, nullptr);
        pcre2_jit_stack_free(stack_);
    }
    JitStack(const JitStack&) = delete;
    JitStack& operator=(const JitStack&) = delete;

private:
    pcre2_match_context* context_;
    pcre2_jit_stack* stack_;
};

}  // namespace

std::unique_ptr<Pcre2Key> Pcre2Key::compile(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), kCompileOptions,
                                     &error, &offset, nullptr);
    if (code == nullptr) {
        return nullptr;
    }
    // Without a JIT (or when it fails) the interpreter matches alike.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    return std::unique_ptr<Pcre2Key>(new Pcre2Key(code, groups));
}

Pcre2Key::~Pcre2Key() { pcre2_code_free(code_); }

Pcre2Key::Outcome Pcre2Key::search(std::string_view subject, size_t start, bool continuous,
                                   std::vector<size_t>& spans) const {
    thread_local Scratch scratch;
    const size_t pairs = groups_ + 1;
    pcre2_match_data* data = scratch.data(pairs);
    pcre2_match_context* context = scratch.context(subject.size());
    const uint32_t options = continuous ? PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART : 0;
    const auto run = [&] {
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options, data,
                           context);
    };
    int found = run();
    if (found == PCRE2_ERROR_JIT_STACKLIMIT) {
        JitStack stack(context);
        found = run();
    }
    if (found == PCRE2_ERROR_NOMATCH) {
        return Outcome::no_match;
    }
    if (found == PCRE2_ERROR_NOMEMORY) {
        throw std::bad_alloc();
    }
    if (found == PCRE2_ERROR_MATCHLIMIT || found == PCRE2_ERROR_DEPTHLIMIT || found == PCRE2_ERROR_HEAPLIMIT ||
        found == PCRE2_ERROR_JIT_STACKLIMIT) {
        return Outcome::limit;
    }
    if (found <= 0) {
        throw std::runtime_error("PCRE2 match error " + std::to_string(found));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    spans.resize(2 * pairs);
    for (size_t i = 0; i < 2 * pairs; ++i) {
        // Groups after the last that took part are not reported as set.
        const bool reported = i < 2 * static_cast<size_t>(found);
        spans[i] = reported && ovector[i] != PCRE2_UNSET ? ovector[i] : std::string::npos;
    }
    return Outcome::match;
}
