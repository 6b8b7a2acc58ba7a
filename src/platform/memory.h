// Memory and disk figures of the status report, and the stack-depth measure
// that bounds recursion over user data.
#pragma once

#include <cstddef>
#include <cstdint>

// Records the stack's base; call first thing in main (tests may skip it:
// the base is then taken at the first measure).
void stack_mark_base();
// Bytes of stack still available to the calling thread: the stack limit less
// the depth in use.
size_t stack_available();
// True while at least `reserve` bytes of stack remain; recursive walks over
// hierarchies and expressions test this before going deeper.
bool stack_has_room(size_t reserve);
// The reserve such a walk keeps: `most`, or a quarter of the stack limit
// when that is less, but never under 32 KiB. A small stack then still
// allows a few levels, and a tiny one none, instead of overflowing.
size_t stack_reserve(size_t most);
// MemAvailable of /proc/meminfo, in bytes (0 when unreadable).
uint64_t heap_available();
// Free bytes on the file system of the working directory (0 when unknown).
uint64_t disk_available();
