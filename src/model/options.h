// The sixteen inference options of the knowledge base, saved under the tags
// 601 to 616, with their defaults and access by tag and by name.
#pragma once

#include <cstdint>

struct Options {
    uint16_t trace_inference;           // 601
    uint16_t show_statistics;           // 602
    uint16_t report_goals;              // 603
    uint16_t record_conclusions;        // 604
    uint16_t chain_forward_after_goals; // 605
    uint16_t forward_order;             // 606: 0 "attribute", 1 "rule"
    uint16_t default_premise_shortcut;  // 607
    uint16_t default_stop_when_known;   // 608
    uint16_t default_check_known_first; // 609
    double certainty_tolerance;         // 610
    uint16_t default_combining_a;       // 611: a method 0-5
    uint16_t default_combining_b;       // 612
    uint16_t clear_before_goals;        // 613
    uint16_t label_new_rules;           // 614
    uint16_t confirm_creation;          // 615
    uint16_t default_combining_c;       // 616
};

extern Options options;

enum OptionKind : uint16_t {
    OPTION_YES_NO,        // 0 or 1
    OPTION_FORWARD_ORDER, // 0 or 1
    OPTION_REAL,          // a number not below 0
    OPTION_COMBINING,     // a method 0-5
};

struct OptionInfo {
    uint16_t tag;
    const char* name;
    OptionKind kind;
    double default_value;
};

constexpr uint16_t OPTION_FIRST_TAG = 601;
constexpr uint16_t OPTION_LAST_TAG = 616;
constexpr int OPTION_COUNT = 16;
// In tag order.
extern const OptionInfo OPTION_TABLE[OPTION_COUNT];

const OptionInfo* option_info(uint16_t tag);             // null for another tag
const OptionInfo* option_info_by_name(const char* name); // names_equal
void options_reset();
// The option's value as a number (yes/no and codes as 0, 1, ...); false for
// an unknown tag.
bool option_get(uint16_t tag, double* value);
// Stores a value when it fits the option's kind (yes/no 0 or 1, the order 0
// or 1, a method 0-5, a finite tolerance not below 0); false and nothing
// changed otherwise. Leaves kb_modified to the caller.
bool option_set(uint16_t tag, double value);
