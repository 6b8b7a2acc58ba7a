// The tags of a knowledge-base file that reader and writer share, in the
// orders they need.
#pragma once

// The yes/no property tags in the order their bits are numbered (0x0001
// upward): 213 223 224 226 234 235 236 237.
extern const int PROPERTY_FLAG_TAGS[8];
// The yes/no property tags in the order the writer writes them.
extern const int PROPERTY_FLAG_WRITE_ORDER[8];
// The where-used tags of an attribute block.
extern const int ATTRIBUTE_USER_TAGS[4];
// The tags of each clause list's block and of its fields.
struct ClauseTags {
    int block, connective, attribute, relation, value_word, certainty;
};
extern const ClauseTags CLAUSE_TAGS[4];
// The option tags in the order the writer writes them.
extern const int OPTION_WRITE_ORDER[16];
// Counter tags: rule, object, attribute, goal, word (tags 2, 4, 5, 6, 3).
extern const int COUNTER_TAGS[5];
