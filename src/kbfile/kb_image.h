// A knowledge-base file as read, before its numbers become records: every
// block with its fields as the file gives them. Reading the file into this
// first keeps the reader simple (a rule's name may come before the rule's
// number in its block) and lets the builder check everything before it
// makes a single link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kbfile/fields.h"

// A number field as read: absent, unreadable (not a 16-bit number), or its
// 16-bit value.
struct ImageNumber {
    bool present = false;
    bool readable = false;
    uint16_t value = 0;
};

struct ImageReal {
    bool present = false;
    bool readable = false;
    double value = 0;
};

struct ImageTerm {
    int mark = 0; // 705, 706 or 707 for a group mark; 0 for a term
    ImageNumber mark_value;
    ImageNumber kind;          // 701
    ImageNumber target;        // 702: a word or attribute number
    ImageNumber arg_count;     // 703
    ImageNumber operator_code; // 704
};

struct ImageExpression {
    bool present = false;
    std::vector<ImageTerm> terms;
};

struct ImageWord {
    ImageNumber number;
    bool has_name = false;
    std::string name;
    std::vector<ImageNumber> synonyms; // 303
    // The where-used lists, in the order 304 309 305 306 307 310 311 308.
    std::vector<ImageNumber> users[8];
};

struct ImageValue {
    ImageReal certainty;
    ImageNumber word;
    ImageNumber relation;
};

struct ImageAttribute {
    ImageNumber number;
    ImageNumber name;
    ImageNumber inherited_from;
    // Yes/no properties by their bit, and the three combining methods.
    uint16_t flags_held = 0;
    ImageNumber flags[8];
    ImageNumber combining[3];
    ImageNumber info_text;
    ImageNumber question_text;
    ImageExpression formula;
    ImageExpression follow_up;
    // 227 214 215 216.
    std::vector<ImageNumber> users[4];
    std::vector<ImageValue> values;
};

struct ImageObject {
    ImageNumber number;
    ImageNumber name;
    std::vector<ImageNumber> parents;
    std::vector<ImageNumber> children;
    std::vector<ImageAttribute> attributes;
};

struct ImageClause {
    int list = 1; // 1 premises, 2-4 the conclusion lists
    ImageNumber connective;
    ImageNumber attribute;
    ImageNumber relation;
    ImageNumber value_word; // read only (109, 115, 122, 128)
    ImageReal certainty;
    std::vector<ImageTerm> terms;
};

struct ImageRule {
    ImageNumber number;
    ImageNumber active;
    ImageNumber priority;
    ImageNumber label;
    ImageNumber name;
    bool has_name_text = false; // tag 103
    std::string name_text;
    std::vector<ImageClause> clauses;
};

struct ImageGoal {
    ImageNumber number;
    ImageNumber attribute;
    ImageNumber priority;
    ImageNumber setting_a;
    ImageNumber setting_b;
};

struct ImageOption {
    int tag;
    std::string text;
};

struct KbImage {
    ImageNumber file_version;
    std::vector<ImageWord> words;
    std::vector<ImageObject> objects;
    std::vector<ImageRule> rules;
    std::vector<ImageGoal> goals;
    std::vector<ImageOption> options;
    // rule, object, attribute, goal, word counters (tags 2, 4, 5, 6, 3).
    ImageNumber counters[5];
    // The file ended inside a block.
    bool truncated = false;
};

// The yes/no property tags in the order their bits are numbered (0x0001
// upward): 213 223 224 226 234 235 236 237.
extern const int PROPERTY_FLAG_TAGS[8];
// The yes/no property tags in the order the writer writes them.
extern const int PROPERTY_FLAG_WRITE_ORDER[8];
// The where-used tags of a word block in its order, and of an attribute block.
extern const int WORD_USER_TAGS[8];
extern const int ATTRIBUTE_USER_TAGS[4];
// The tags of each clause list's block and of its fields.
struct ClauseTags {
    int block, connective, attribute, relation, value_word, certainty;
};
extern const ClauseTags CLAUSE_TAGS[4];
// The option tags in the order the writer writes them.
extern const int OPTION_WRITE_ORDER[16];
// Counter tags in the order of KbImage::counters.
extern const int COUNTER_TAGS[5];

enum ImageReadResult { IMAGE_READ_OK, IMAGE_NOT_KB, IMAGE_STOPPED };

// Reads the pairs after the separator was detected: the header, then every
// block. keep_going, when given, is asked after each top-level pair; false
// stops the reading.
ImageReadResult kb_image_read(FieldReader* reader, KbImage* image, bool (*keep_going)());

// Makes the records of the image in the (fresh, empty) knowledge base and
// links them, leaving out every link that finds no record or makes no sense
// and setting missing_references when it does. Gives true when a rule's name
// came as text (tag 103), so the knowledge base is marked as modified.
bool kb_build(const KbImage& image);
