// The dialogue every kind shares: the selection criteria, the search, the
// browse through the matches, and the modify form reached from them.
#include <algorithm>

#include "editors/editor.h"
#include "ui/dialogs.h"

namespace {

// Where a run starts.
enum Start { START_CRITERIA, START_NEW, START_CURRENT };

// Each handler returns the step to run next, and the loop in run goes on until one of them gives
// STEP_END.
enum Step { STEP_CRITERIA, STEP_SEARCH, STEP_BROWSE, STEP_END };

// Called on every change of mode, before the form is shown, since the check, the locks and the
// input state all follow from the mode.
void set_mode(Editor* e, EditorMode mode) {
    e->mode = mode;
    // Criteria are not checked; a form being browsed takes no input.
    e->form.on_check = mode == MODE_MODIFY ? e->kind->on_check : nullptr;
    // Locks belong to an edit: without this a field locked there would stay locked in the criteria
    // form.
    if (mode != MODE_MODIFY) e->form.locked_fields.clear();
    e->form.editable = mode != MODE_BROWSE;
}

// Runs the edit loop on the entity over values already filled in; the
// step that follows it.
Step edit(Editor* e, void* entity) {
    // The mode comes first because it installs the kind's on_check, which the edit loop's form
    // relies on.
    set_mode(e, MODE_MODIFY);
    const EditEnd end = e->kind->edit_loop(e, entity);
    // Saving, deleting and cancelling all lead back to the search. The matches must be gathered
    // anew, as after a deletion the old list would still hold the deleted entity.
    return end == EDIT_QUIT ? STEP_END : STEP_SEARCH;
}

// With from_criteria, criteria that are not blank become the new entity's first values. Otherwise
// fill_form without an entity supplies the kind's defaults, such as a goal's priority of 50.
Step edit_new(Editor* e, bool from_criteria) {
    if (from_criteria && !e->criteria.blank())
        e->form.values = e->criteria;
    else
        e->kind->ops.fill_form(&e->form.values, nullptr);
    // Both branches need this: checks read the pointer to tell the entity's own name from
    // another's, and a new entity has none yet.
    e->form.values.entity = nullptr;
    return edit(e, nullptr);
}

Step edit_existing(Editor* e, void* entity) {
    e->kind->ops.fill_form(&e->form.values, entity);
    return edit(e, entity);
}

// The criteria form and what it asked for; *edited tells whether an edit
// followed it.
Step criteria_step(Editor* e, bool* edited) {
    const EditorOps& ops = e->kind->ops;
    // Use of the current entity is offered from the start only when there is one; the form may
    // change all three answers.
    bool use_current = ops.get_current() != nullptr, new_entity = false, quit = false;
    set_mode(e, MODE_CRITERIA);
    // The last criteria come back into the form, so a search can be refined rather than typed
    // again.
    e->form.values = e->criteria;
    e->form.saved = FormValues{};
    ops.run_criteria_form(e, &use_current, &new_entity, &quit);
    e->criteria = e->form.values;
    e->criteria.entity = nullptr;
    *edited = new_entity || use_current;
    // The order decides between answers: quitting wins over a new entity, and a new entity over
    // the current one.
    if (quit) return STEP_END;
    if (new_entity) return edit_new(e, true);
    if (use_current) {
        // Asked again after the form has run; without a current entity the criteria form simply
        // comes up once more.
        void* current = ops.get_current();
        return current ? edit_existing(e, current) : STEP_CRITERIA;
    }
    return STEP_SEARCH;
}

// Drives the whole dialogue as a loop over steps. With selecting, accepting a match ends the run
// and returns it; in all other cases the result is null. The criteria are copied, so the caller's
// values stay as they were.
void* run(const EditorKind& kind, Start start, const FormValues* criteria, bool selecting) {
    Editor e;
    e.kind = &kind;
    e.form.resource_position = kind.form_position;
    e.form.owner = &e;
    e.form.on_choose = kind.on_choose;
    if (criteria) e.criteria = *criteria;
    const EditorOps& ops = kind.ops;
    void* selected = nullptr;
    size_t position = 0;
    // Whether an edit came before the search: then no match is no warning,
    // and the browse starts at the entity just edited.
    bool edited = start != START_CRITERIA;
    Step step = STEP_CRITERIA;
    // An edit asked for at the start runs before the loop, and its result is the loop's first
    // step.
    if (start == START_NEW) step = edit_new(&e, false);
    if (start == START_CURRENT) {
        void* current = ops.get_current();
        step = current ? edit_existing(&e, current) : STEP_CRITERIA;
    }
    while (step != STEP_END) {
        switch (step) {
        case STEP_CRITERIA:
            step = criteria_step(&e, &edited);
            break;
        case STEP_SEARCH: {
            e.matches.clear();
            ops.collect_matches(&e.matches, e.criteria);
            if (e.matches.empty()) {
                if (!edited) show_warning(Msg::nothing_matches_criteria);
                step = STEP_CRITERIA;
                break;
            }
            const auto at = std::find(e.matches.begin(), e.matches.end(), ops.get_current());
            // With matches A, B, C and C just edited, at - begin is 2 and the browse opens on C.
            // If the edit took the entity out of the matches, or none came before, it opens on the
            // first.
            position = edited && at != e.matches.end() ? size_t(at - e.matches.begin()) : 0;
            edited = false;
            step = STEP_BROWSE;
            break;
        }
        case STEP_BROWSE: {
            const size_t count = e.matches.size();
            // The position is in range: the search never reaches the browse with an empty list,
            // and the moves below wrap by count.
            void* shown = e.matches[position];
            set_mode(&e, MODE_BROWSE);
            ops.fill_form(&e.form.values, shown);
            e.form.values.entity = shown;
            if (!ops.show_form(&e)) {
                step = STEP_END;
                break;
            }
            switch (form_browse(&e.form, int(position + 1), int(count))) {
            case OUTCOME_NEXT:
                position = (position + 1) % count;
                break;
            case OUTCOME_PREVIOUS:
                // Adding count first keeps the unsigned value from going below zero: from position
                // 0 of 3, (0 + 3 - 1) % 3 is 2, the last match.
                position = (position + count - 1) % count;
                break;
            case OUTCOME_NEW_CRITERIA:
                step = STEP_CRITERIA;
                break;
            case OUTCOME_COPY:
                step = edit_new(&e, false);
                edited = true;
                break;
            case OUTCOME_ACCEPT:
                // Set before the edit too, because the search that follows looks for the current
                // entity to find its place again.
                ops.set_current(shown);
                if (selecting) {
                    selected = shown;
                    step = STEP_END;
                    break;
                }
                step = edit_existing(&e, shown);
                edited = true;
                break;
            default:
                step = STEP_END;
                break;
            }
            break;
        }
        case STEP_END:
            break;
        }
    }
    ops.close_form(&e);
    return selected;
}

} // namespace

// Relies on run having set the form's owner to its Editor, which lives on run's stack: the pointer
// must not be kept beyond the dialogue.
Editor* editor_of(const Form* form) {
    return form ? static_cast<Editor*>(form->owner) : nullptr;
}

int select_and_edit(const EditorKind& kind) {
    run(kind, START_CRITERIA, nullptr, false);
    return 1;
}

int create_and_edit(const EditorKind& kind) {
    run(kind, START_NEW, nullptr, false);
    return 1;
}

// The entity is written even when nothing was selected, and is then null.
bool select_only(const EditorKind& kind, void** entity) {
    void* selected = run(kind, START_CRITERIA, nullptr, true);
    if (entity) *entity = selected;
    return selected != nullptr;
}

// The criteria serve the search after the edit, or fill the criteria form when there is no current
// entity to edit.
int edit_with_criteria(const EditorKind& kind, const FormValues& criteria) {
    run(kind, START_CURRENT, &criteria, false);
    return 1;
}

bool modify_form(Editor* editor, bool* cancelled, bool* remove, bool* copy) {
    // Null stands for no set-up callback; the object editor calls form_modify itself to pass one.
    return form_modify(&editor->form, nullptr, cancelled, remove, copy);
}

void close_editor_form(Editor* editor) {
    form_close(&editor->form);
}

bool show_editor_form(Editor* editor) {
    return form_show(&editor->form);
}

void criteria_form(Editor* editor, bool* use_current, bool* new_entity, bool* quit) {
    form_criteria(&editor->form, use_current, new_entity, quit);
}
