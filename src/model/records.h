// The records of a knowledge base. They live in the element pools and hold
// only numbers, pointers, lists and text chains, so a pool reset ends them.
// A list field is null until its first entry goes in (most of a record's
// where-used lists stay empty); list_ensure makes it.
#pragma once

#include <cstdint>

#include "model/list.h"
#include "model/text.h"

// A record's number, a counter of numbers, a link by number.
using RecordNumber = uint32_t;

// Node tags of the master lists and of every where-used list; they are also
// the tags under which the file stores each link.
enum KbTag : uint16_t {
    TAG_RULE = 100,
    TAG_PREMISE = 104,
    TAG_CONCLUSION = 111,
    TAG_CONCLUSION_B = 118,
    TAG_CONCLUSION_C = 124,
    TAG_OBJECT = 200,
    TAG_ATTRIBUTE = 203,
    TAG_VALUE = 206,
    TAG_PREMISE_RULES = 214,
    TAG_CONCLUSION_RULES = 215,
    TAG_GOALS_ON = 216,
    TAG_PARENTS = 218,
    TAG_CHILDREN = 222,
    TAG_ATTRIBUTE_EXPRESSION_USERS = 227,
    TAG_WORD = 300,
    TAG_SYNONYM = 303,
    TAG_CLAUSE_USERS = 304,
    TAG_ATTRIBUTE_NAMES = 305,
    TAG_VALUE_USERS = 306,
    TAG_OBJECT_NAMES = 307,
    TAG_QUESTION_USERS = 308,
    TAG_RULE_USERS = 309,
    TAG_WORD_EXPRESSION_USERS = 310,
    TAG_INFO_USERS = 311,
    TAG_GOAL = 400,
};

// Relations keyword codes: 0-7 compare, 8-10 are actions.
enum RelationCode : uint16_t {
    REL_EQ = 0,
    REL_GT = 1,
    REL_LT = 2,
    REL_GE = 3,
    REL_LE = 4,
    REL_NE = 5,
    REL_IS = 6,
    REL_IS_NOT = 7,
    REL_SHOW = 8,
    REL_TEXT = 9,
    REL_RUN = 10,
};
constexpr uint16_t RELATION_CODES = 11;

enum ConnectiveCode : uint16_t { CONNECTIVE_AND = 0, CONNECTIVE_OR = 1 };

// CombiningMethods codes; 6 only says "not held here" in the editors.
enum CombiningMethod : uint16_t {
    COMBINE_LATEST = 0,
    COMBINE_HIGHEST = 1,
    COMBINE_LOWEST = 2,
    COMBINE_AVERAGE = 3,
    COMBINE_CUMULATIVE = 4,
    COMBINE_PRODUCT = 5,
    COMBINE_INHERITED = 6,
};

// The lists few words hold, apart from the record, so that the many that
// hold none of them take less room. Made with the first of them
// (word_extras).
struct WordExtras {
    List* rule_users;       // rules named by this word (309)
    List* synonyms;         // the group list, shared by every member; none alone (300)
    List* expression_users; // attributes (310)
    List* info_users;       // attributes (311)
    List* question_users;   // attributes (308)
};

struct Word {
    RecordNumber number;
    uint16_t is_number;
    uint32_t seq; // creation order, which is the order of `words`
    TextChain* name;
    double numeric_value;
    List* clause_users;    // rules (304)
    List* attribute_names; // attributes (305)
    List* value_users;     // attributes holding it as a value (306)
    List* object_names;    // objects (307)
    WordExtras* extras;    // null while it holds none of them
};

inline List* word_synonyms(const Word* w) {
    return w->extras ? w->extras->synonyms : nullptr;
}

struct Object {
    RecordNumber number;
    uint32_t seq;
    List* parents;  // objects (218)
    List* children; // objects (222)
    Word* name;
    List* attributes_of; // attributes, in order (203)
};

// What few attributes hold, apart from the record, so that the many that
// hold none of it (the copies each instance inherits, above all) take less
// room. Made when its first field is set (attribute_extras).
struct AttributeExtras {
    List* goals_on;         // goals (216)
    List* expression_users; // attributes (227)
    Word* info_text;
    Word* question_text;
    List* expression_a; // formula, null when none
    List* expression_b; // follow-up expression, null when none
};

// What inference reads of an attribute comes first, in its first 64 bytes.
struct Attribute {
    RecordNumber number;
    uint16_t property_bits;
    uint16_t property_set;
    // CombiningMethods codes, held in a byte each so that the record keeps
    // its size with a 32-bit number.
    uint8_t combining_a, combining_b, combining_c;
    uint32_t seq;
    Attribute* inherited_from;
    Object* owner;
    List* values;           // Value records, newest first (206)
    List* premise_rules;    // rules (214)
    List* conclusion_rules; // rules (215)
    // Its node in kb.changed_attributes, null while it is not there: the
    // agenda of forward chaining is entered and left without a lookup.
    ListNode* changed_node;
    Word* name;              // null for the object's unnamed attribute
    AttributeExtras* extras; // null while it holds none of them
};

inline List* attribute_goals_on(const Attribute* a) {
    return a->extras ? a->extras->goals_on : nullptr;
}
inline List* attribute_expression_users(const Attribute* a) {
    return a->extras ? a->extras->expression_users : nullptr;
}
inline Word* attribute_info_text(const Attribute* a) {
    return a->extras ? a->extras->info_text : nullptr;
}
inline Word* attribute_question_text(const Attribute* a) {
    return a->extras ? a->extras->question_text : nullptr;
}
inline List* attribute_expression_a(const Attribute* a) {
    return a->extras ? a->extras->expression_a : nullptr;
}
inline List* attribute_expression_b(const Attribute* a) {
    return a->extras ? a->extras->expression_b : nullptr;
}

struct Value {
    uint16_t relation;
    Word* word;
    double certainty;
};

struct Rule {
    RecordNumber number;
    uint16_t active;
    uint16_t label;   // compared as an unsigned number
    int16_t priority; // a signed number: below 0 comes after every rule of 0
    uint32_t seq;
    List* premises;      // Clause records (104)
    List* conclusions;   // (111)
    List* conclusions_b; // (118)
    List* conclusions_c; // (124)
    Word* rule_name;
};

struct Clause {
    uint16_t connective;
    uint16_t relation;
    Attribute* attribute;
    Word* value_word;       // shown by editors and listings; never stored in files
    List* value_expression; // owned by the clause; null when none
    double certainty;
};

struct Goal {
    RecordNumber number; // 0 for a temporary goal
    int16_t priority;
    uint16_t goal_setting_a;
    uint16_t temporary; // 0 saved goal, 1 instance of a goal, 2 sought for a premise
    uint16_t goal_setting_b;
    uint32_t seq;
    Attribute* goal_attribute;
};

// Expression terms; a stored expression is a List of NODE_REF nodes (tag 0)
// to terms and NODE_MARK group markers (tag = group code, data a GroupMark).
enum TermKind : int16_t {
    TERM_LITERAL = 0,
    TERM_OPERATOR = 1,
    TERM_FUNCTION = 2,
    TERM_ATTRIBUTE = 3,
};

enum GroupCode : uint16_t {
    GROUP_PAREN = 705,
    GROUP_OPERATION = 706,
    GROUP_ARGUMENTS = 707,
    COMMA_MARK = 708, // only while parsing
};

struct ExprTerm {
    int16_t term_kind;
    int16_t arg_count;     // TERM_FUNCTION only
    int16_t operator_code; // ArithOps code for TERM_OPERATOR; -1 otherwise
    void* target;          // Word for literals and functions, Attribute for references
};

// Numbered records take their number from a counter of their kind; 0 means
// "none". Files write numbers as text, so those that fit in 16 bits read and
// save as they always did. A number above the largest is refused, never
// cut down.
constexpr RecordNumber RECORD_NUMBER_MAX = 16777215;
