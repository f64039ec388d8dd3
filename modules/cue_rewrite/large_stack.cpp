/*
 * Hands a callable to a short-lived thread through a Task on the caller's stack. The join before
 * returning keeps that Task and the borrowed callable alive for as long as the thread uses them.
 */
#include "large_stack.h"

#include <pthread.h>

#include <exception>

namespace {

// Reserved address space; pages are only committed as the stack grows.
constexpr size_t kStackBytes = size_t{1} << 30;

struct Task {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* runTask(void* arg)
{
    Task* task = static_cast<Task*>(arg);
    try {
        (*task->work)();
    } catch (...) {
        // An exception leaving a thread's start function would end the process, so it is stored
        // for the caller to rethrow after the join.
        task->error = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void runWithLargeStack(const std::function<void()>& work)
{
    Task task{&work, nullptr};
    pthread_attr_t attributes;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_t thread;
        started = pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
                  pthread_create(&thread, &attributes, runTask, &task) == 0;
        pthread_attr_destroy(&attributes);
        if (started) {
            pthread_join(thread, nullptr);
        }
    }
    // started is true only once the thread exists, so work runs exactly once on either route; here
    // its exceptions reach the caller directly.
    if (!started) {
        work();
        return;
    }
    if (task.error) {
        std::rethrow_exception(task.error);
    }
}
