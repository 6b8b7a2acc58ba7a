#include "expr/option_words.h"

#include <charconv>
#include <cstdio>

#include "expr/keywords.h"
#include "model/bounded.h"
#include "model/names.h"
#include "model/options.h"
#include "model/words.h"

namespace {

const OptionInfo* find_option(const std::string& option) {
    uint16_t tag = 0;
    const auto r = std::from_chars(option.data(), option.data() + option.size(), tag);
    if (r.ec == std::errc() && r.ptr == option.data() + option.size()) return option_info(tag);
    return option_info_by_name(option.c_str());
}

// The code of a row of the table, or of a digit string naming one; -1 when
// the text is neither.
int row_code(const KeywordTable& table, const std::string& text) {
    for (int i = 0; i < table.count; ++i)
        if (names_equal(table.rows[i].name, text.c_str())) return table.rows[i].code;
    int code = -1;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), code);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() ? code : -1;
}

// The text less a leading word "by" (in either case) and the blanks after it.
std::string without_by(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.size() < start + 3) return text;
    const bool by = (text[start] == 'b' || text[start] == 'B') &&
                    (text[start + 1] == 'y' || text[start + 1] == 'Y') && text[start + 2] == ' ';
    if (!by) return text;
    const size_t rest = text.find_first_not_of(' ', start + 2);
    return rest == std::string::npos ? text : text.substr(rest);
}

} // namespace

bool option_set_from_text(const std::string& option, const std::string& value) {
    const OptionInfo* info = find_option(option);
    if (!info) return false;
    double v = -1;
    switch (info->kind) {
    case OPTION_YES_NO:
        v = row_code(YesNo, value);
        break;
    case OPTION_FORWARD_ORDER:
        // The status report writes the order as "by attribute".
        v = row_code(ForwardOrder, without_by(value));
        break;
    case OPTION_COMBINING: {
        const int code = row_code(CombiningMethods, value);
        v = code == COMBINE_INHERITED ? -1 : code;
        break;
    }
    case OPTION_REAL:
        if (is_blank(value.c_str()) || !text_reads_as_number(value.c_str(), &v)) return false;
        break;
    }
    return option_set(info->tag, v);
}

std::string option_value_text(uint16_t tag) {
    const OptionInfo* info = option_info(tag);
    double v = 0;
    if (!info || !option_get(tag, &v)) return std::string();
    switch (info->kind) {
    case OPTION_YES_NO:
        return keyword_name(YesNo, static_cast<int>(v));
    case OPTION_FORWARD_ORDER:
        return keyword_name(ForwardOrder, static_cast<int>(v));
    case OPTION_COMBINING:
        return combining_name(static_cast<uint16_t>(v), true);
    case OPTION_REAL: {
        // The program never sets LC_NUMERIC, so this prints in the C locale.
        std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%-6.4f", v)), '\0');
        std::snprintf(text.data(), text.size() + 1, "%-6.4f", v);
        return text;
    }
    }
    return std::string();
}
