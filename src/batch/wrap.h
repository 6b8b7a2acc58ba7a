// Lines of the mode's own output kept within the 80 columns of a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The items joined by the separator into lines of at most `width`
// characters, an item never cut (one longer than the width has a line of
// its own).
std::vector<std::string> wrap_items(const std::vector<std::string>& items,
                                    const std::string& separator, size_t width);
// The text cut at blanks into such lines.
std::vector<std::string> wrap_words(const std::string& text, size_t width);
