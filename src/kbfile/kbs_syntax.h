// The vocabulary the text language's reader and writer share: attribute
// property lines, how an attribute stands to its parents' attributes, and
// options as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How an attribute line says where the attribute comes from.
enum AttributeOrigin : uint8_t {
    ORIGIN_OWN,       // its own, or the copy of a parent's of that name
    ORIGIN_INHERITED, // "(inherited from OBJECT)"
    ORIGIN_LOCAL,     // "(local)": its own though a parent has one of that name
};

enum KbsPropertyKind : uint8_t {
    PROPERTY_FLAG,       // yes or no
    PROPERTY_COMBINING,  // a combining method
    PROPERTY_TEXT,       // the rest of the line
    PROPERTY_EXPRESSION, // an expression
    PROPERTY_VALUE,      // one value: relation, word, certainty
};

// One property line of an attribute, "PHRASE: VALUE".
struct KbsProperty {
    const char* phrase;
    KbsPropertyKind kind;
    uint16_t bit; // the property's bit (none for values)
    int index;    // which combining method: 0 value, 1 premise, 2 conclusion
};

// In the order they are written (that of the object listing).
extern const KbsProperty KBS_PROPERTIES[];
extern const size_t KBS_PROPERTY_COUNT;
// The property whose phrase the text is (blanks and letter case aside).
const KbsProperty* kbs_property_by_phrase(const std::string& text);
// The phrases, for an error that lists them.
std::string kbs_property_list();

// Comment places that are no master list's records (model/kb.h).
constexpr uint16_t KBS_COMMENT_END = 0;
constexpr uint16_t KBS_COMMENT_OPTION = 600;

// An option's value as the text writes it, and reading it back.
std::string kbs_option_text(uint16_t tag);
bool kbs_option_set(uint16_t tag, const std::string& value);
// What the option takes, for an error.
std::string kbs_option_values(uint16_t tag);
