// The entity editor: one dialogue of selection criteria, browsing and a
// modify form that every kind of knowledge-base record is edited through.
// Each kind gives a table of fourteen operations and its form's callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/form.h"

struct Editor;

// How an edit loop ended.
enum EditEnd : int { EDIT_SAVED, EDIT_CANCELLED, EDIT_DELETED, EDIT_QUIT };

// What the form is showing: the callbacks act differently on criteria.
enum EditorMode : int { MODE_CRITERIA, MODE_BROWSE, MODE_MODIFY };

// The slots most kinds share.
bool modify_form(Editor* editor, bool* cancelled, bool* remove, bool* copy);
void close_editor_form(Editor* editor);
bool show_editor_form(Editor* editor);
void criteria_form(Editor* editor, bool* use_current, bool* new_entity, bool* quit);
// The common edit loop, over the values already filled in.
EditEnd edit_loop(Editor* editor, void* entity);

// The fourteen operations of a kind, in the order of their slots, filled
// by name (slots.h builds a kind's table); a slot left out is the one most
// kinds share. Entities are the kind's own records, passed without their
// type.
struct EditorOps {
    void (*set_current)(void* entity) = nullptr;
    void* (*get_current)() = nullptr;
    // The modify form over the editor's values: false when it ended with
    // Esc; otherwise how (F1, F3, F4, or F5 when none of them is set).
    bool (*run_modify_form)(Editor* editor, bool* cancelled, bool* remove,
                            bool* copy) = modify_form;
    // The entity at hand, made now when *entity is null; false when none.
    bool (*find_or_create)(const FormValues& values, void** entity) = nullptr;
    void (*store_form)(void* entity, const FormValues& values) = nullptr;
    // Empties the values and fills them from the entity (null: a new one).
    void (*fill_form)(FormValues* values, void* entity) = nullptr;
    void (*close_form)(Editor* editor) = close_editor_form;
    bool (*show_form)(Editor* editor) = show_editor_form;
    // use_current says on entry whether a current entity exists.
    void (*run_criteria_form)(Editor* editor, bool* use_current, bool* new_entity,
                              bool* quit) = criteria_form;
    // Every entity of the kind that the criteria select, in the kind's order.
    void (*collect_matches)(std::vector<void*>* matches, const FormValues& criteria) = nullptr;
    bool (*can_delete)(void* entity) = nullptr;
    void (*delete_entity)(void* entity) = nullptr;
    void (*after_save)() = nullptr;
    void (*after_delete)() = nullptr;
    // What keeps an entity that cannot be deleted, for the warning; null
    // where every entity can be deleted.
    std::string (*users)(void* entity) = nullptr;
};

struct EditorKind {
    EditorOps ops;
    uint16_t form_position = 0;
    void (*on_choose)(Form* form) = nullptr;
    bool (*on_check)(Form* form, bool leaving) = nullptr;
    // The edit loop the kind runs (objects have a loop of their own).
    EditEnd (*edit_loop)(Editor* editor, void* entity) = ::edit_loop;
};

// One command's run of an editor: its form and the lists it owns.
struct Editor {
    const EditorKind* kind = nullptr;
    Form form;
    FormValues criteria;
    std::vector<void*> matches;
    EditorMode mode = MODE_CRITERIA;
    // Set by the object form's choose action on an attribute row.
    bool attribute_chosen = false;
    std::string chosen_attribute;
};

Editor* editor_of(const Form* form);

// The Edit commands: criteria, browse, edit, until the user quits. 1.
int select_and_edit(const EditorKind& kind);
// The Create commands: the same, starting with an empty modify form. 1.
int create_and_edit(const EditorKind& kind);
// Criteria and browse only: true with the entity selected (F6) made current.
bool select_only(const EditorKind& kind, void** entity);
// Like create_and_edit with the criteria given, starting on the current entity.
int edit_with_criteria(const EditorKind& kind, const FormValues& criteria);

// Asks before the entity (null: a new, unsaved one) goes; true when it went.
bool confirm_delete(Editor* editor, void* entity);

// The notices the kinds show after a save and after a delete.
template <int Number> void notice_after() {
    show_notice(Number);
}
// A check's answer: true for warning 0, else false after showing it.
bool passes(int warning);
