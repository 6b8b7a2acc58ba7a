// Forms: the program's one kind of data-entry window, 76 x 21 cells, laid
// out from the form resource file, holding values by field number, with a
// key bar at its bottom. The editors, the question put to the user and the
// page set-up are forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/field.h"
#include "ui/form_values.h"

struct Event;

// What the last key, click or request asked of the dialog.
enum FormOutcome : int {
    OUTCOME_NONE = -1,
    OUTCOME_LEAVE = 1,        // Esc, the close box
    OUTCOME_CANCEL = 2,       // F1, Quit
    OUTCOME_REVERT = 3,       // F2-Revert, F2-Clear
    OUTCOME_ACCEPT = 4,       // save, find, select, use
    OUTCOME_USE_CURRENT = 5,  // F4-Use current
    OUTCOME_NEW_CRITERIA = 6, // F2-New criteria
    OUTCOME_PREVIOUS = 7,     // F4-Prev
    OUTCOME_NEXT = 8,         // F5-Next
    OUTCOME_WHY = 9,          // F2-Why?
    OUTCOME_UNKNOWN = 10,     // F4-Unknown
    OUTCOME_YES = 11,         // F2-Yes
    OUTCOME_NO = 12,          // F1-No
    OUTCOME_COPY = 13,        // F4-Copy, F3-New
    OUTCOME_DELETE = 14,      // F3-Delete
    OUTCOME_INFO = 15,        // F3-Info
};

// The key bars; the question bar counts as the modify bar.
enum KeyBar : int {
    BAR_NONE = 0,
    BAR_MODIFY = 1,
    BAR_CRITERIA = 2,
    BAR_BROWSE = 3,
    BAR_DELETE = 5,
    BAR_THREE_KEY = 6,
};

// A function key of the bar a form shows. Every form has its own, so that a
// form opened over another never takes the outer one's keys.
struct FormKey {
    int row, column;
    std::string label; // at most 19 characters
    int scan;
    int outcome;
    bool enabled;
};
constexpr size_t FORM_KEYS_MAX = 6;

struct FormField {
    uint16_t group;  // repeating group, 0 for a single field; a value button's: the field it serves
    uint16_t number; // tags its value; 0 for a label
    int row;         // screen row when the form is not scrolled (the first is 4)
    int column, height, width;
    bool shown;
    uint16_t type; // label, text, choice or value button
    uint16_t layout;
    std::string text;   // a label's text, or what a value button shows
    int value_row = -1; // the row of its group's values that this copy shows
};

struct Form {
    // Set by the owner.
    FormValues saved;  // the values when editing began; Revert puts them back
    FormValues values; // the form's contents
    int (*on_outcome)(Form* form) = nullptr;
    void (*on_choose)(Form* form) = nullptr;
    // Validates the field being left (leaving), or on saving each field and
    // then the whole form (current -1); false refuses after a warning.
    bool (*on_check)(Form* form, bool leaving) = nullptr;
    uint16_t resource_position = 0;
    void* owner = nullptr;               // the owner's context for its callbacks
    std::vector<uint16_t> locked_fields; // shown, but never take the focus
    // Text fields where Space runs the choose action while nothing has been
    // typed (the text is empty or wholly selected); after typing it is a blank.
    std::vector<uint16_t> space_picks;
    bool keep_viewers = false; // opening leaves the text viewers open

    // Kept by the engine.
    std::vector<FormField> layout; // the fields as the resource file gives them
    int layout_lines = 0;
    int outcome = OUTCOME_NONE;
    int chosen = -1; // the field the choose action acts on
    std::string title;
    int lines = 0; // content lines, grown and shrunk by repeating groups
    std::vector<FormField> fields;
    int current = -1;   // the field with the focus
    int last_text = -1; // the last text field that had it (a value button serves it)
    EditField editor{};
    std::string loaded; // the editor's text when the field was loaded
    bool editing = false;
    int scroll = 0;
    bool window_open = false;
    std::vector<FormKey> keys;
    int bar = BAR_NONE;
    std::string legend; // the bar's line of labels, and its attribute
    int legend_attr = 0;
    std::string bar_title; // the title the bar writes on the top border
    int title_erase = 0;   // how many border characters it clears first
    bool editable = false;
    int thumb = 0;
    bool advance = false; // set by a callback: the focus moves on after this event
    bool full_redraw = false;
    bool done = false;      // the dialog's loop ends
    bool modifying = false; // its modify dialog runs: what it holds is not saved yet
    Form* outer = nullptr;  // the form whose dialog ran before this one's
};

// The form becomes the current one, the one current before it its outer
// form (a form current already stays as it is); released, the outer one is
// current again.
void take_current_form(Form* form);
void release_current_form(Form* form);

// Opens the window and lays the form out from the resource file, then
// refreshes it; false when the layout cannot be read or the window made.
bool open_form(Form* form);
// After the owner changed the values: binds the fields, makes the rows of
// the tables, hides empty question fields, gives the focus (to `field`, or
// to the first field that can take it) and redraws.
void refresh_form(Form* form, int field = -1, bool make_visible = false);
void close_form_window(Form* form);
// Moves the focus (-1: none); false when the field being left refused.
bool focus_field(Form* form, int field, bool make_visible);
// Writes the editor's text back into the values, when the user changed it.
void store_current_field(Form* form);
bool check_all_fields(Form* form);
void form_handler(Event* event, void* context);
void redraw_form(Form* form);

// Whether a field may take the focus.
bool can_focus(const Form* form, int field);
// The text of a field as the form holds it.
std::string field_value(const Form* form, int field);
void set_field_value(Form* form, int field, const std::string& text);
// The values row a field belongs to (its group's row), or the singles.
FormRow* field_row(Form* form, int field);
// The field a value button serves, in the row of the last text field when
// that field belongs to a table; -1 when there is none.
int button_target(const Form* form, int button);
// The index of the first field with this number, or -1.
int find_field(const Form* form, uint16_t number);

// A choice value: byte 1 the chosen option (from 1), byte 2 the number of
// options, then the options, each ended by the byte 1.
std::string choice_text(const std::string& value);

// Key bars, outcomes and the dialogs built from them.
void install_three_key_bar(Form* form);
void install_modify_bar(Form* form);
void install_criteria_bar(Form* form, bool current_exists);
void install_browse_bar(Form* form, int position, int count);
void install_question_bar(Form* form, bool information);
void install_delete_bar(Form* form);
void remove_bar(Form* form);
void set_outcome(Form* form, int outcome);
int outcome_default(Form* form);

// The modify dialog: false when it ended with Esc.
bool form_modify(Form* form, void (*hook)(Form*), bool* cancelled, bool* remove, bool* copy);
void form_criteria(Form* form, bool* use_current, bool* new_entity, bool* quit);
// Shows the form without running a dialog (browsing).
bool form_show(Form* form);
// Runs the browse bar until a key ends it; the outcome.
int form_browse(Form* form, int position, int count);
void form_close(Form* form);
bool form_confirm_delete();
