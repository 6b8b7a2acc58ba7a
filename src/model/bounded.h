// Bounded operations on NUL-terminated buffers. Each takes the buffer's
// capacity, terminator included, and never writes beyond it. Only the blank
// (code 32) counts as white space.
#pragma once

#include <cstddef>

char* bounded_append(char* buffer, size_t capacity, const char* source);
char* bounded_pad(char* buffer, size_t capacity, int n);
// Copies source without outer blanks into a destination of the given
// capacity (at least 1); gives destination, or null for a null destination.
char* trim_copy(char* destination, size_t capacity, const char* source);
int is_blank(const char* text);
const char* empty_text();
