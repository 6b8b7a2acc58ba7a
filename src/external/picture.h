// Pictures: the SHOW action and guest service 106 hand the terminal to the
// picture viewer `show` (found along the search path; wlibrary/ holds the
// one that draws with a terminal image viewer).
#pragma once

#include <string>

constexpr const char* PICTURE_VIEWER = "show";

// Shows the picture of that name (a file along the search path, or the
// file of one of its word's synonyms). A viewer that ends with status 0
// leaves the picture until a key or a click. 0 when nothing was shown:
// no such file or word (silently), or no file or no viewer for a word
// (the conclusions say that the picture could not be shown).
int show_pict_wait(const std::string& name);
