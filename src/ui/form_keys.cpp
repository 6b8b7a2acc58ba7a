// The key bars at the bottom of a form and what their outcomes do.
#include <algorithm>
#include <cstdio>

#include "screen/scheme.h"
#include "ui/event_loop.h"
#include "ui/form_engine.h"
#include "ui/form_geometry.h"
#include "ui/menus.h"

namespace {

// One key of a bar as its installer lists it. The offset is where the label starts in the legend
// string, so rewording a legend means recounting the offsets after it: in "  F1-Cancel  F2-Revert"
// the second label starts at 2 + 9 + 2 = 13.
struct KeyDef {
    int scan;
    const char* label;
    int offset;
    int outcome;
};

// Starts a bar afresh: its legend, its keys, whether fields can be edited.
void install(Form* form, int bar, const char* legend, int width, int legend_attr,
             std::initializer_list<KeyDef> keys, bool editable) {
    form->keys.clear();
    std::string line = legend;
    // Pads with blanks up to the width but never cuts: the larger of the two lengths wins, so a
    // legend longer than the width stays whole.
    line.resize(size_t(std::max<int>(width, int(line.size()))), ' ');
    form->legend = line;
    form->legend_attr = legend_attr;
    for (const KeyDef& k : keys) {
        // Keys past FORM_KEYS_MAX are dropped silently, though the legend still shows them.
        if (form->keys.size() >= FORM_KEYS_MAX) break;
        form->keys.push_back({FORM_KEY_ROW, FORM_LEFT + 1 + k.offset,
                              std::string(k.label).substr(0, 19), k.scan, k.outcome, true});
    }
    form->editable = editable;
    form->bar = bar;
}

void set_title(Form* form, const std::string& title, int erase) {
    form->bar_title = title;
    form->title_erase = erase;
}

void forget_focus(Form* form) {
    form->editable = false;
    form->editing = false;
    form->current = -1;
}

} // namespace

void install_three_key_bar(Form* form) {
    // An installed bar is left as it is, title included, so a changed form->title shows only after
    // another bar or remove_bar has come between.
    if (form->bar == BAR_THREE_KEY) return;
    install(form, BAR_THREE_KEY, "  F1-Cancel  F2-Revert  F3-Save", 74, scheme.menu_frame_attr,
            {{59, "F1-Cancel", 2, OUTCOME_CANCEL},
             {60, "F2-Revert", 13, OUTCOME_REVERT},
             {61, "F3-Save", 24, OUTCOME_ACCEPT}},
            true);
    set_title(form, " Modify " + form->title + " ", 37);
}

void install_modify_bar(Form* form) {
    if (form->bar == BAR_MODIFY) return;
    install(form, BAR_MODIFY, "  F1-Cancel  F2-Revert  F3-Delete  F4-Copy  F5-Save", 74,
            scheme.menu_frame_attr,
            {{59, "F1-Cancel", 2, OUTCOME_CANCEL},
             {60, "F2-Revert", 13, OUTCOME_REVERT},
             {61, "F3-Delete", 24, OUTCOME_DELETE},
             {62, "F4-Copy", 35, OUTCOME_COPY},
             {63, "F5-Save", 44, OUTCOME_ACCEPT}},
            true);
    set_title(form, " Modify " + form->title + " ", 35);
}

void install_criteria_bar(Form* form, bool current_exists) {
    if (form->bar == BAR_CRITERIA) return;
    install(form, BAR_CRITERIA, "  F1-Quit  F2-Clear  F3-New  F4-Use current  F5-Find", 74,
            scheme.menu_attr,
            {{59, "F1-Quit", 2, OUTCOME_CANCEL},
             {60, "F2-Clear", 11, OUTCOME_REVERT},
             {61, "F3-New", 21, OUTCOME_COPY},
             {62, "F4-Use current", 29, OUTCOME_USE_CURRENT},
             {63, "F5-Find", 45, OUTCOME_ACCEPT}},
            true);
    // Index 3 is F4-Use current, so the order of the list above matters. The early return means
    // the flag keeps its value from the call that installed the bar.
    form->keys[3].enabled = current_exists;
    set_title(form, " Enter " + form->title + " Selection ", 35);
}

void install_browse_bar(Form* form, int position, int count) {
    // The keys are built once, but the title on each call, since the position changes while the
    // bar stays.
    if (form->bar != BAR_BROWSE)
        install(form, BAR_BROWSE, "  F1-Quit  F2-New criteria  F3-New  F4-Prev  F5-Next  F6-Select",
                72, scheme.menu_attr,
                {{59, "F1-Quit", 2, OUTCOME_CANCEL},
                 {60, "F2-New criteria", 11, OUTCOME_NEW_CRITERIA},
                 {61, "F3-New", 28, OUTCOME_COPY},
                 {62, "F4-Prev", 36, OUTCOME_PREVIOUS},
                 {63, "F5-Next", 45, OUTCOME_NEXT},
                 {64, "F6-Select", 54, OUTCOME_ACCEPT}},
                false);
    // Two 32-bit numbers at their widest take 2 + 11 + 4 + 11 + 2 = 30 characters, which fits with
    // the ending zero.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, " (%d of %d) ", position, count);
    set_title(form, " Select " + form->title + numbers, 35);
    forget_focus(form);
}

void install_question_bar(Form* form, bool information) {
    // Unlike the other bars, this one is built again on each call, so the title and the state of
    // F3-Info follow the current question. It is recorded as BAR_MODIFY, so install_modify_bar
    // does nothing while it is up.
    install(form, BAR_MODIFY, "  F1-Cancel  F2-Why?  F3-Info  F4-Unknown  F5-Use", 74,
            scheme.menu_frame_attr,
            {{59, "F1-Cancel", 2, OUTCOME_CANCEL},
             {60, "F2-Why?", 13, OUTCOME_WHY},
             {61, "F3-Info", 22, OUTCOME_INFO},
             {62, "F4-Unknown", 31, OUTCOME_UNKNOWN},
             {63, "F5-Use", 43, OUTCOME_ACCEPT}},
            true);
    form->keys[2].enabled = information;
    const std::string title = " " + form->title + " ";
    set_title(form, title, std::max(33, int(title.size())));
}

void install_delete_bar(Form* form) {
    if (form->bar != BAR_DELETE)
        install(form, BAR_DELETE, "  F1-No  F2-Yes", 73, scheme.menu_attr,
                {{59, "F1-No", 2, OUTCOME_NO}, {60, "F2-Yes", 9, OUTCOME_YES}}, false);
    set_title(form, " Delete This " + form->title + " ? ", 34);
    forget_focus(form);
}

void remove_bar(Form* form) {
    // With BAR_NONE recorded below, the next installer gets past its own check and builds its keys
    // anew. The title and the focus are not touched.
    if (form->bar == BAR_NONE) return;
    form->keys.clear();
    form->legend.clear();
    form->editable = false;
    form->bar = BAR_NONE;
}

void set_outcome(Form* form, int outcome) {
    form->full_redraw = true;
    form->outcome = outcome;
    switch (outcome) {
    case OUTCOME_REVERT:
        // This is a copy, so the saved values remain for a further revert. The tables may now have
        // other row counts, so the fields are rebuilt from the values before drawing.
        form->values = form->saved;
        refresh_form(form);
        break;
    case OUTCOME_ACCEPT:
    case OUTCOME_COPY:
    case OUTCOME_DELETE:
        // The text being edited is stored and checked; a refusal keeps it in
        // the editor, and the outcome goes on, but for saving: the field's
        // own warning has said why it cannot be saved yet.
        if (!focus_field(form, -1, false) && outcome == OUTCOME_ACCEPT) {
            redraw_form(form);
            return;
        }
        break;
    case OUTCOME_WHY:
    case OUTCOME_INFO:
        set_menus_busy();
        break;
    default:
        break;
    }
    if (form->on_outcome) form->on_outcome(form);
}

// Returns 1 when the form is finished and its event loop is told to end, 0 when it stays up.
// Saving needs check_all_fields to pass first; outcomes such as cancel, copy and delete finish the
// form without that check.
int outcome_default(Form* form) {
    switch (form->outcome) {
    case OUTCOME_ACCEPT:
        if (!check_all_fields(form)) return 0;
        break;
    case OUTCOME_REVERT:
    case OUTCOME_WHY:
    case OUTCOME_UNKNOWN:
    case OUTCOME_INFO:
        return 0;
    default:
        break;
    }
    form->done = true;
    end_event_loop();
    return 1;
}
