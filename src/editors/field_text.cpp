/*
 * Turns the texts of form fields into values and back. The readers report a text they cannot use
 * through their result or a fallback, so checks and stores can share them. Choice fields pack the
 * chosen option, the count and the options into one string, which choice_value writes and
 * read_choice and choice_options take apart.
 */
#include "editors/field_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/attributes.h"
#include "model/expression.h"
#include "model/names.h"
#include "model/options.h"
#include "model/words.h"

// Only spaces count as blank, and so does an empty text; a tab is text.
bool text_blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

bool means_unnamed_attribute(const std::string& name) {
    return text_blank(name) || names_equal(name.c_str(), GENERAL_ATTRIBUTE_NAME);
}

bool kept_as_word(const std::string& text, const List* expression) {
    const ListNode* first = list_first(expression);
    // More than one term means the text did parse as an expression, and an opening quote means a
    // word was intended.
    if (!first || node_next(first) || text.empty() || text.front() == '"') return false;
    const ExprTerm* t = expression_term(first);
    return t && t->term_kind == TERM_LITERAL &&
           text.find_first_of("<>()+*/^=") != std::string::npos;
}

double number_or(const std::string& text, double fallback) {
    double value = 0;
    return !text_blank(text) && text_reads_as_number(text.c_str(), &value) ? value : fallback;
}

bool read_certainty(const std::string& text, double* certainty) {
    double value = 0;
    if (text_blank(text) || !text_reads_as_number(text.c_str(), &value)) return false;
    // Written as a negated range so that a NaN, which fails every comparison, is refused too.
    if (!(value >= 0 && value <= 1)) return false;
    if (certainty) *certainty = value;
    return true;
}

std::string certainty_text(double certainty) {
    char text[40];
    std::snprintf(text, sizeof text, "%-4.2f", certainty);
    // For 0.5 the first "0.50" reads back equal and the loop does not run. For 0.125 two decimals
    // lose a digit, so three are tried and "0.125" is kept.
    for (int digits = 3; std::strtod(text, nullptr) != certainty && digits <= 17; ++digits)
        std::snprintf(text, sizeof text, "%.*f", digits, certainty);
    // Trailing zeros past the second decimal say nothing.
    std::string out = text;
    const size_t point = out.find('.');
    // A length of point + 3 is the point and two decimals, so "0.50" keeps its zero.
    if (point != std::string::npos)
        while (out.size() > point + 3 && out.back() == '0')
            out.pop_back();
    return out;
}

bool certainties_equal(double a, double b) {
    return std::fabs(a - b) <= options.certainty_tolerance;
}

bool is_keyword(const KeywordTable& table, const std::string& text) {
    for (int i = 0; i < table.count; ++i)
        if (names_equal(table.rows[i].name, text.c_str())) return true;
    return false;
}

bool reads_yes(const std::string& text) {
    return lookup_keyword(YesNo, text.c_str()) == 1;
}

const char* yes_no(bool yes) {
    return yes ? "yes" : "no";
}

std::string next_yes_no(const std::string& text) {
    return yes_no(!text_blank(text) && !reads_yes(text));
}

// Option 2 of "a" and "b" becomes the bytes 2, 2, 'a', 1, 'b', 1. An option must not contain the
// byte 1 itself, and read_choice refuses more than 31 options.
std::string choice_value(int chosen, const std::vector<std::string>& options) {
    std::string value;
    value += char(chosen);
    value += char(options.size());
    for (const std::string& o : options) {
        value += o;
        value += '\x01';
    }
    return value;
}

bool read_choice(const std::string& value, int* chosen, int* count) {
    *chosen = *count = 0;
    if (value.size() < 2) return false;
    const int c = uint8_t(value[0]), n = uint8_t(value[1]);
    // Printable characters start at 32, so ordinary text fails here and is not taken for a choice.
    if (n < 1 || n > 31 || c < 1 || c > n) return false;
    *chosen = c;
    *count = n;
    return true;
}

std::vector<std::string> choice_options(const std::string& value) {
    std::vector<std::string> options;
    int chosen = 0, count = 0;
    if (!read_choice(value, &chosen, &count)) return options;
    size_t at = 2;
    while (int(options.size()) < count && at <= value.size()) {
        size_t end = value.find('\x01', at);
        // A last option without its end byte runs to the end of the text; a text cut short gives
        // fewer options than its count.
        if (end == std::string::npos) end = value.size();
        options.push_back(value.substr(at, end - at));
        at = end + 1;
    }
    return options;
}
