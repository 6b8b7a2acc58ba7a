/*
 * Moves work to a new thread with a large stack and blocks the caller until it is done, so in a
 * chain of nested calls only the innermost thread runs. That order lets stacks_in_use go without a
 * lock.
 */
#include "platform/fresh_stack.h"

#include <pthread.h>
#include <unistd.h>

#include <exception>

namespace {

size_t stacks_in_use = 0;

size_t stack_bound() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return FRESH_STACK_BYTES;
    // With 16 GiB of memory the bound is 8 GiB, which is 32 nested stacks.
    return size_t(pages) * size_t(page) / 2;
}

struct Continuation {
    void (*work)(void*);
    void* context;
    std::exception_ptr thrown;
};

void* run(void* p) {
    Continuation* c = static_cast<Continuation*>(p);
    try {
        c->work(c->context);
    } catch (...) {
        // An exception leaving a thread's start function would end the process, so it waits here
        // for the rethrow after the join.
        c->thrown = std::current_exception();
    }
    return nullptr;
}

} // namespace

bool run_on_fresh_stack(void (*work)(void*), void* context) {
    static const size_t bound = stack_bound();
    if (stacks_in_use + FRESH_STACK_BYTES > bound) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    Continuation c{work, context, nullptr};
    pthread_t thread;
    const bool made = pthread_attr_setstacksize(&attr, FRESH_STACK_BYTES) == 0 &&
                      pthread_create(&thread, &attr, run, &c) == 0;
    pthread_attr_destroy(&attr);
    if (!made) return false;
    stacks_in_use += FRESH_STACK_BYTES;
    pthread_join(thread, nullptr);
    stacks_in_use -= FRESH_STACK_BYTES;
    if (c.thrown) std::rethrow_exception(c.thrown);
    return true;
}
