/*
 * Keeps comment lines in kb.comments by kind, number and line, newline-joined, and converts
 * between their "#" form and bare tag-1 values.
 */
#include "kbfile/comments.h"

#include "model/kb.h"

void comment_add(uint16_t kind, uint32_t number, uint32_t line, const std::string& text) {
    std::string& lines = kb.comments[{kind, number, line}];
    // Empty means no line yet, so a first text must hold at least "#" to count.
    if (!lines.empty()) lines += '\n';
    lines += text;
}

const char* comment_indent(uint16_t kind, uint32_t line) {
    switch (kind) {
    case TAG_ATTRIBUTE:
        return line ? "    " : "  ";
    case TAG_OBJECT:
    case TAG_RULE:
        return line ? "  " : "";
    default:
        return "";
    }
}

std::vector<std::string> comment_texts(uint16_t kind, uint32_t number) {
    std::vector<std::string> texts;
    for (auto it = kb.comments.lower_bound({kind, number, 0});
         it != kb.comments.end() && it->first.kind == kind && it->first.number == number; ++it) {
        size_t at = 0;
        const std::string& lines = it->second;
        // With <=, "# a\n" still gives its empty last line.
        while (at <= lines.size()) {
            size_t end = lines.find('\n', at);
            if (end == std::string::npos) end = lines.size();
            std::string line = lines.substr(at, end - at);
            size_t skip = line.compare(0, 1, "#") == 0 ? 1 : 0;
            // "#  a" keeps one blank. Testing skip first matters: compare at 1 throws on an empty
            // line.
            if (skip && line.compare(1, 1, " ") == 0) skip = 2;
            texts.push_back(line.substr(skip));
            at = end + 1;
        }
    }
    return texts;
}

// "#a" comes back as "# a".
std::string comment_of_text(const std::string& value) {
    return value.empty() ? "#" : "# " + value;
}
