// Work that recurses deeper than the process's stack allows (a long chain
// of rules) goes on, on a thread of its own with a fresh stack, while the
// thread that ran out waits: the depth is then bounded by memory, not by the
// stack limit.
#pragma once

#include <cstddef>

// The stack each continuation gets.
constexpr size_t FRESH_STACK_BYTES = size_t(256) << 20;

// Runs work(context) on a new thread with a stack of FRESH_STACK_BYTES and
// waits for it, as long as the stacks of all continuations in use stay
// within half the machine's memory. False when that bound is reached or no
// thread could be made: the work did not run. An exception the work throws
// reaches the caller.
bool run_on_fresh_stack(void (*work)(void*), void* context);
