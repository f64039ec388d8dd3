// The matcher's stack budget: each pattern shape runs in a child process on a
// stack just above the estimate (the guard lets it through and the match must
// not overflow) and just below it (the guard must refuse).
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matching/std_regex/large_stack.h"
#include "matching/std_regex/stack_budget.h"

namespace {

struct Shape {
    std::string pattern;
    std::string unit;  // repeated to fill the text
    std::string end;   // appended so that the match covers the whole text
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> list = {
        {".*x", "a", "x"},
        {"a+", "a", ""},
        {"(a|b)*c", "ab", "c"},
        {"(?:a|b)*c", "ab", "c"},
        {"((a*)*)*b", "a", "b"},
        {"(a?)*b", "a", "b"},
        {"(a|)*b", "a", "b"},
        {"(?:(?=a)a)*b", "a", "b"},
        {"(?:(?=a)|a)*x", "a", "x"},
        {"(a)\\1*", "a", ""},
        {"(?:(a)|b)*\\1x", "a", "x"},
        {"[a-z]*?x", "a", "x"},
        {"(?:a*?b*?)*x", "ab", "x"},
        {"(?:a|b?)*?x", "a", "x"},
        {"((((a))))*x", "a", "x"},
        {"((a)|(b))*x", "ab", "x"},
        {"(((a?)*)*)*x", "a", "x"},
        {"((a?)?)*x", "a", "x"},
        {"(?:(?:)*a)*x", "a", "x"},
        {"(a{0,20})*x", "a", "x"},
        {"((?:a|b){1,2})*x", "ab", "x"},
        {"(?:(?:a|b|c|d|e)(?:f|g)?)+x", "afbg", "x"},
        {"(?!x).*x", "a", "x"},
        {"(?:\\b|a)*x", "a", "x"},
        {"(\\w+\\s?)+x", "ab ", "x"},
        {"(.)*x", "a", "x"},
        {"[^\\n]{2,}x", "a", "x"},
        {"(?:a|b){3000}", "ab", ""},  // no unbounded repetition: bounded by its size
        {"A{2000}", "a", ""},
    };
    return list;
}

std::string text_for(const Shape& shape, size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += shape.unit;
    }
    return text + shape.end;
}

struct Job {
    const std::string* pattern;
    const std::string* text;
    size_t estimate;
    int outcome;  // 0 matched, 1 refused
};

void* match_on_this_stack(void* arg) {
    Job* job = static_cast<Job*>(arg);
    try {
        require_matcher_stack(*job->pattern, job->text->size());
    } catch (const std::runtime_error&) {
        job->outcome = 1;
        return nullptr;
    }
    std::regex expression(*job->pattern, std::regex_constants::icase);
    std::string result = std::regex_replace(*job->text, expression, "-");
    job->outcome = result.empty() ? 2 : 0;
    return nullptr;
}

// In a child process, runs the guarded match on a thread whose stack holds
// `stack_bytes` (plus a guard page). The child's exit status: 0 matched,
// 1 refused; a signal means the matcher overflowed.
int run_in_child(const std::string& pattern, const std::string& text, size_t stack_bytes) {
    pid_t child = ::fork();
    if (child == 0) {
        size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        size_t size = (stack_bytes + page - 1) / page * page + page;
        char* base = static_cast<char*>(
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
        if (base == MAP_FAILED || ::mprotect(base, page, PROT_NONE) != 0) {
            ::_exit(3);
        }
        Job job{&pattern, &text, 0, 3};
        pthread_attr_t attributes;
        pthread_t thread;
        if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstack(&attributes, base + page, size - page) != 0 ||
            pthread_create(&thread, &attributes, match_on_this_stack, &job) != 0) {
            ::_exit(3);
        }
        pthread_join(thread, nullptr);
        ::_exit(job.outcome);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

// Room for what the thread holds above the guard's frame (its descriptor and
// thread-local storage at the top of the stack, the start routine).
constexpr size_t kThreadOverhead = 128 * 1024;

TEST(StackBudget, GuardLetsThroughOnlyWhatFitsForManyPatternShapes) {
    for (const Shape& shape : shapes()) {
        std::string text = text_for(shape, 20000);
        size_t estimate = matcher_stack_estimate(shape.pattern, text.size());
        EXPECT_EQ(run_in_child(shape.pattern, text, estimate + kThreadOverhead), 0)
            << shape.pattern << ": overflowed or refused on a stack just above its estimate of " << estimate;
        EXPECT_EQ(run_in_child(shape.pattern, text, estimate - 64 * 1024), 1)
            << shape.pattern << ": not refused on a stack just below its estimate of " << estimate;
    }
}

TEST(StackBudget, LoopFreePatternsNeedTheSameStackForAnyText) {
    EXPECT_EQ(matcher_stack_estimate("(?:a|b){3000}", 10), matcher_stack_estimate("(?:a|b){3000}", 10000000));
    EXPECT_LT(matcher_stack_estimate(".*x", 10), matcher_stack_estimate(".*x", 10000000));
    EXPECT_LT(matcher_stack_estimate("x*", 1000), matcher_stack_estimate("(a|b)*x", 1000));
}

TEST(StackBudget, RefusalNamesTheExpressionAndTheTextSize) {
    try {
        require_matcher_stack("(a|b)*c", size_t{1} << 40);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("\"(a|b)*c\""), std::string::npos) << message;
        EXPECT_NE(message.find(std::to_string(size_t{1} << 40) + " bytes"), std::string::npos) << message;
    }
    EXPECT_THROW(require_matcher_stack("(", 10), std::regex_error);
    EXPECT_NO_THROW(require_matcher_stack("(a|b)*c", 1000));
}

TEST(StackBudget, HelperThreadOffersTheReservedStack) {
    size_t remaining = 0;
    run_with_large_stack([&] { remaining = remaining_stack_bytes(); });
    // The largest reservation the system granted, less the frames above.
    EXPECT_GT(remaining, kLargeStackSizes[3] - (size_t{1} << 20));
    EXPECT_GT(remaining, remaining_stack_bytes());
}

}  // namespace
