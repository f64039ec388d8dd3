/*
 * Maps a stack, starts one pthread on it, joins it and unmaps the stack, in that order. The work
 * and any exception it throws travel through a Task in the caller's frame, which outlives the
 * helper because the caller joins before going on. The work runs once, either on the helper or,
 * when no mapping or thread could be had, on the calling thread.
 */
#include "matching/std_regex/large_stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exception>

namespace {

struct Task {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* run_task(void* arg) {
    Task* task = static_cast<Task*>(arg);
    try {
        (*task->work)();
    } catch (...) {
        // An exception leaving a thread's start function would end the process, so it is kept
        // until after the join.
        task->error = std::current_exception();
    }
    return nullptr;
}

// A stack mapping: address space reserved without committing memory, its
// lowest page made inaccessible so an overflow faults instead of writing into
// whatever lies below.
class StackMapping {
public:
    StackMapping() {
        size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        for (size_t size : kLargeStackSizes) {
            void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
            if (base == MAP_FAILED) {
                continue;
            }
            if (::mprotect(base, page, PROT_NONE) != 0) {
                ::munmap(base, size);
                continue;
            }
            base_ = static_cast<char*>(base);
            size_ = size;
            page_ = page;
            return;
        }
    }
    ~StackMapping() {
        if (base_ != nullptr) {
            ::munmap(base_, size_);
        }
    }
    StackMapping(const StackMapping&) = delete;
    StackMapping& operator=(const StackMapping&) = delete;

    bool ok() const { return base_ != nullptr; }
    // Skips the guard page: with 4 KiB pages, a 256 MiB mapping offers 256 MiB less 4 KiB.
    void* usable() const { return base_ + page_; }
    size_t usable_size() const { return size_ - page_; }

private:
    char* base_ = nullptr;
    size_t size_ = 0;
    size_t page_ = 0;
};

// Runs the task on a thread over `stack`; false when no thread was started.
bool run_on_stack(const StackMapping& stack, Task& task) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    bool started = pthread_attr_setstack(&attributes, stack.usable(), stack.usable_size()) == 0 &&
                   pthread_create(&thread, &attributes, run_task, &task) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        // The helper must have ended before its stack is unmapped and before task.error is read.
        pthread_join(thread, nullptr);
    }
    return started;
}

}  // namespace

void run_with_large_stack(const std::function<void()>& work) {
    Task task{&work, nullptr};
    bool ran = false;
    {
        // The inner scope returns the mapping before the work is run directly or an exception is
        // rethrown.
        StackMapping stack;
        ran = stack.ok() && run_on_stack(stack, task);
    }
    if (!ran) {
        work();
        return;
    }
    if (task.error) {
        std::rethrow_exception(task.error);
    }
}
