// The written vocabulary of a knowledge base: keyword tables of (name, code)
// rows, looked up by name (names_equal, first row wins) and by code.
#pragma once

#include <cstdint>

struct KeywordRow {
    const char* name;
    int code;
};

struct KeywordTable {
    const KeywordRow* rows;
    int count;
    int not_found;            // code a name not in the table gives
    const char* out_of_range; // name a code not in the table prints
};

extern const KeywordTable Connectives;
extern const KeywordTable Relations;
extern const KeywordTable ArithOps;
extern const KeywordTable YesNo;
extern const KeywordTable InheritLocal;
extern const KeywordTable TruthValues;
extern const KeywordTable ForwardOrder;
extern const KeywordTable CombiningMethods;
extern const KeywordTable MathFunctions;

// ArithOps codes.
enum ArithOp : int16_t {
    OP_ADD = 0,
    OP_SUBTRACT = 1,
    OP_MULTIPLY = 2,
    OP_DIVIDE = 3,
    OP_NEGATE = 4,
    OP_POWER = 5
};

int lookup_keyword(const KeywordTable& table, const char* name);
// The first row's name with that code, else the table's out-of-range name
// ("" for MathFunctions).
const char* keyword_name(const KeywordTable& table, int code);

// CombiningMethods as a pair: "inherited" and unknown names give method 1
// with local false; other rows their code with local true.
void lookup_combining(const char* name, uint16_t* method, bool* local);
// "inherited" when not local; else the method's name, "latest" outside 0-5.
const char* combining_name(uint16_t method, bool local);

// A relation name valid in a premise (codes 0-7) / anywhere (0-10).
bool relation_valid_for_premise(const char* name);
bool relation_valid(const char* name);
