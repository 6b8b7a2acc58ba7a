// The form resource file wyndrell.res: the layout of every form, read by the
// form engine. Here the entries are read into plain records; building the
// form's lists is the form engine's work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Path of the resource file, found at start-up.
extern std::string res_path;

constexpr size_t FIELD_RECORD_SIZE = 22;
constexpr size_t RESOURCE_TEXT_MAX = 255;

enum FieldType : uint16_t { FIELD_LABEL = 0, FIELD_TEXT = 1, FIELD_CHOICE = 2, FIELD_BUTTON = 3 };
// A field whose layout is this is drawn in a box with word wrap.
constexpr uint16_t FIELD_LAYOUT_BOX = 1;

// The 22 bytes of a field record, decoded (little-endian, in file order).
struct FieldRecord {
    uint16_t group;  // repeating group, 0 for a single field; a value button's field
    uint16_t number; // the field number (tag of its value); 0 for a label
    uint16_t row;    // screen row when the form is not scrolled
    uint16_t column;
    uint16_t height;
    uint16_t width;
    uint16_t shown;   // nonzero: drawn and may take the focus
    uint16_t type;    // FieldType
    uint32_t pointer; // bytes 16 to 19: no meaning in the file
    uint16_t layout;  // FIELD_LAYOUT_BOX or one line
};

struct FormFieldResource {
    FieldRecord record;
    unsigned char raw[FIELD_RECORD_SIZE];
    std::string text; // a label's text; read and not used for other fields
};

struct FormResource {
    uint16_t lines; // content lines of the form
    uint16_t spare; // kept, not used
    std::string title;
    std::vector<FormFieldResource> fields;
};

void field_record_decode(const unsigned char* bytes, FieldRecord* out);
void field_record_encode(const FieldRecord& record, unsigned char* bytes);

// Loads the form whose 32-bit entry offset lies at byte `position` of the
// file (a signed 16-bit position). False, with *out unchanged, when the file
// cannot be read or the entry does not lie wholly inside it.
bool resource_load_form(uint16_t position, FormResource* out);
// Closes the file so the next load opens res_path again (tests use it).
void resource_close();
