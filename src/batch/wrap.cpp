/*
 * Fills each line with as many items as the width allows; wrap_words cuts a text at blanks and
 * hands the words to wrap_items.
 */
#include "batch/wrap.h"

std::vector<std::string> wrap_items(const std::vector<std::string>& items,
                                    const std::string& separator, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& item : items) {
        // The separator counts only between items, so a line broken here has none at its end.
        if (!line.empty() && line.size() + separator.size() + item.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : separator) + item;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> wrap_words(const std::string& text, size_t width) {
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        // A run of blanks gives end == at and so no empty word.
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return wrap_items(words, " ", width);
}
