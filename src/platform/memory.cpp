#include "platform/memory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Per thread: deep work goes on, on threads of its own (fresh_stack.h).
struct StackBounds {
    char* base = nullptr;
    size_t limit = 0;
};
thread_local StackBounds stack;

// The depth is measured from the highest address seen, so a base taken late
// (in a test) still gives a safe, slightly generous figure.
void init_limit() {
    if (stack.limit) return;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size) {
            stack.limit = size;
            stack.base = static_cast<char*>(addr) + size;
        }
        pthread_attr_destroy(&attr);
    }
    if (!stack.limit) {
        rlimit rl{};
        stack.limit = (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
                          ? rl.rlim_cur
                          : size_t(8) << 20;
    }
    // Keep a guard for signal handlers, the C library and the guard page.
    const size_t guard = 64 * 1024;
    stack.limit = stack.limit > 2 * guard ? stack.limit - guard : stack.limit / 2;
}

} // namespace

void stack_mark_base() {
    char here;
    init_limit();
    if (!stack.base) stack.base = &here;
}

size_t stack_available() {
    char here;
    init_limit();
    if (!stack.base || &here > stack.base) stack.base = &here;
    size_t used = size_t(stack.base - &here);
    return used < stack.limit ? stack.limit - used : 0;
}

bool stack_has_room(size_t reserve) {
    return stack_available() > reserve;
}

size_t stack_reserve(size_t most) {
    constexpr size_t LEAST = 32 * 1024;
    init_limit();
    return std::max(std::min(most, stack.limit / 4), LEAST);
}

uint64_t heap_available() {
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            unsigned long long v = 0;
            if (std::sscanf(line + 13, "%llu", &v) == 1) kb = v;
            break;
        }
    }
    std::fclose(f);
    return kb * 1024;
}

uint64_t disk_available() {
    struct statvfs s {};
    if (statvfs(".", &s) != 0) return 0;
    return uint64_t(s.f_bavail) * s.f_frsize;
}
