// How names compare: equal with every blank removed and ASCII letters of
// either case equal; patterns with "*" at either end; a case-blind order.
#pragma once

#include <string>

bool names_equal(const char* a, const char* b);
bool matches_pattern(const char* text, const char* pattern);
// True when b sorts before a.
bool sorts_before(const char* a, const char* b);
// The key under which names_equal names are the same: blanks dropped, ASCII
// letters upper-cased. Indexes by name use it.
std::string name_key(const char* name);
