/*
 * Holds the keyword tables and translates between names and codes in both directions. Lookups walk
 * a table from the top and stop at the first match, so row order decides when a name or code
 * occurs twice. A failed lookup gives the table's own fallback instead of an error, so code that
 * must tell an unknown name apart searches the rows itself.
 */
#include "expr/keywords.h"

#include "model/names.h"

namespace {

// The size is deduced from the array type, so the counts follow the rows and a plain pointer does
// not compile.
template <int N> constexpr int count_of(const KeywordRow (&)[N]) {
    return N;
}

const KeywordRow CONNECTIVE_ROWS[] = {{"and", 0}, {"or", 1}};
// The last three rows are the Macintosh signs for <=, >= and <> that old
// knowledge bases hold; printing always takes the first row of a code.
const KeywordRow RELATION_ROWS[] = {
    {"=", 0},      {">", 1},    {"<", 2},    {">=", 3},   {"<=", 4},   {"<>", 5},   {"is", 6},
    {"is not", 7}, {"SHOW", 8}, {"TEXT", 9}, {"RUN", 10}, {"\xB2", 4}, {"\xB3", 3}, {"\xAD", 5}};
// Two rows named "-": a lookup gives binary minus; the parser alone makes
// the unary one.
const KeywordRow ARITH_ROWS[] = {{"+", 0}, {"-", 1}, {"*", 2}, {"/", 3}, {"-", 4}, {"^", 5}};
const KeywordRow YES_NO_ROWS[] = {{"no", 0}, {"yes", 1}};
const KeywordRow INHERIT_LOCAL_ROWS[] = {{"inherited", 0}, {"local", 1}};
const KeywordRow TRUTH_ROWS[] = {{"true", 0}, {"false", 1}, {"unknown", 2}};
const KeywordRow FORWARD_ROWS[] = {{"attribute", 0}, {"rule", 1}};
// Rows 0 to 5 must stay in code order, because combining_name uses the method as an index into
// them.
const KeywordRow COMBINING_ROWS[] = {{"latest", 0},   {"highest", 1},    {"lowest", 2},
                                     {"average", 3},  {"cumulative", 4}, {"product", 5},
                                     {"inherited", 6}};
const KeywordRow MATH_ROWS[] = {
    {"abs", 0},  {"acos", 1},  {"asin", 2},  {"atan", 3},   {"ceil", 4},   {"cos", 5},
    {"cosh", 6}, {"exp", 7},   {"floor", 8}, {"log", 9},    {"log10", 10}, {"rand", 11},
    {"sin", 12}, {"sinh", 13}, {"sqrt", 14}, {"srand", 15}, {"tan", 16},   {"tanh", 17}};

} // namespace

const KeywordTable Connectives{CONNECTIVE_ROWS, count_of(CONNECTIVE_ROWS), 0, "and"};
const KeywordTable Relations{RELATION_ROWS, count_of(RELATION_ROWS), 6, "is"};
// The -1 tells the parser that a token is no operator; a fallback of 0 would turn every word into
// a plus.
const KeywordTable ArithOps{ARITH_ROWS, count_of(ARITH_ROWS), -1, "+"};
const KeywordTable YesNo{YES_NO_ROWS, count_of(YES_NO_ROWS), 0, "no"};
const KeywordTable InheritLocal{INHERIT_LOCAL_ROWS, count_of(INHERIT_LOCAL_ROWS), 0, "inherited"};
const KeywordTable TruthValues{TRUTH_ROWS, count_of(TRUTH_ROWS), 2, "unknown"};
const KeywordTable ForwardOrder{FORWARD_ROWS, count_of(FORWARD_ROWS), 0, "attribute"};
// The two fallbacks differ: an unknown name gives code 1, highest, while an unknown code prints
// latest.
const KeywordTable CombiningMethods{COMBINING_ROWS, count_of(COMBINING_ROWS), 1, "latest"};
const KeywordTable MathFunctions{MATH_ROWS, count_of(MATH_ROWS), -1, ""};

int lookup_keyword(const KeywordTable& table, const char* name) {
    for (int i = 0; i < table.count; ++i)
        if (names_equal(table.rows[i].name, name)) return table.rows[i].code;
    return table.not_found;
}

const char* keyword_name(const KeywordTable& table, int code) {
    for (int i = 0; i < table.count; ++i)
        if (table.rows[i].code == code) return table.rows[i].name;
    return table.out_of_range;
}

void lookup_combining(const char* name, uint16_t* method, bool* local) {
    // lookup_keyword would give 1 for an unknown name, the same as for highest, so the rows are
    // searched here with -1 for no match. "average" gives 3 and true; "inherited", code 6, gives 1
    // and false. Either pointer may be null.
    int code = -1;
    for (int i = 0; i < CombiningMethods.count; ++i)
        if (names_equal(COMBINING_ROWS[i].name, name)) {
            code = COMBINING_ROWS[i].code;
            break;
        }
    const bool is_local = code >= 0 && code <= 5;
    if (method) *method = static_cast<uint16_t>(is_local ? code : 1);
    if (local) *local = is_local;
}

const char* combining_name(uint16_t method, bool local) {
    if (!local) return "inherited";
    return method <= 5 ? COMBINING_ROWS[method].name : "latest";
}

namespace {

// False for a name in no row, where lookup_keyword would answer 6. "RUN" has code 10, so it passes
// the limit of relation_valid but not the 7 for premises.
bool relation_named(const char* name, int highest) {
    for (int i = 0; i < Relations.count; ++i)
        if (names_equal(RELATION_ROWS[i].name, name)) return RELATION_ROWS[i].code <= highest;
    return false;
}

} // namespace

bool relation_valid_for_premise(const char* name) {
    return relation_named(name, 7);
}
bool relation_valid(const char* name) {
    return relation_named(name, 10);
}
