/*
 * Drives the editors from scripted keys and reads back what the screen showed. Keys are queued
 * first; when they run out, run_next_step saves the screen in snapshots and calls the next
 * function handed to steps, and shot_row and dialog_shown read those snapshots afterwards. command
 * and edit run to their end and drop leftover keys, while open_editor leaves its form open until
 * TearDown. The list of steps is held at file level, so a later call to steps replaces the earlier
 * list.
 */
#include "editor_fixture.h"

#include <algorithm>
#include <cstdio>

#include "../support/files.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "editors/editors.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/uses.h"
#include "model/words.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "ui/dispatch.h"

void EditorTest::SetUp() {
    FormTest::SetUp();
    editors_services(&tables);
}

void EditorTest::TearDown() {
    // open_editor returns with its window still open, so it is closed here, before the base class
    // tears down the desk.
    if (editor.form.window_open) form_close(&editor.form);
    FormTest::TearDown();
}

std::string EditorTest::kb_bytes() {
    std::string path = "editors_kb.kb";
    scratch_file_path(&path);
    // Saving is only a way to get bytes to compare, so both flags are put back: a test can call
    // this before and after an operation without changing what they say.
    const bool modified = kb.kb_modified, facts = kb.facts_modified;
    EXPECT_TRUE(kb_save(path));
    kb.kb_modified = modified;
    kb.facts_modified = facts;
    return file_bytes(path);
}

int EditorTest::command(int number) {
    desk.command_depth = -1;
    const int result = dispatch_command(number);
    desk.command_depth = 0;
    // Keys the command did not read would otherwise go to the next command or edit of the same
    // test.
    headless_clear_script();
    return result;
}

void EditorTest::prepare(const EditorKind& kind, const FormValues& values, void* entity) {
    editor = Editor{};
    editor.kind = &kind;
    editor.mode = MODE_MODIFY;
    Form& f = editor.form;
    f.resource_position = kind.form_position;
    f.owner = &editor;
    f.on_choose = kind.on_choose;
    f.on_check = kind.on_check;
    f.values = values;
    // Comes after the copy of the values, which would overwrite the entity.
    f.values.entity = entity;
    desk.command_depth = -1;
}

void EditorTest::open_editor(const EditorKind& kind, const FormValues& values, void* entity) {
    prepare(kind, values, entity);
    Form& f = editor.form;
    f.saved = f.values;
    set_menus_busy();
    f.editable = true;
    f.on_outcome = outcome_default;
    // A failed ASSERT returns from this function only; the calling test goes on, without the bar
    // and the refresh.
    ASSERT_TRUE(open_form(&f));
    install_modify_bar(&f);
    refresh_form(&f);
}

EditEnd EditorTest::edit(const EditorKind& kind, const FormValues& values, void* entity) {
    prepare(kind, values, entity);
    const EditEnd end = kind.edit_loop(&editor, entity);
    form_close(&editor.form);
    desk.command_depth = 0;
    headless_clear_script();
    return end;
}

namespace {

std::vector<void (*)()> pending_steps;
size_t next_step = 0;

// Snapshot i shows the screen that step i started from. With four steps queued, snapshots 0 to 3
// come from here and what the last step led to is in snapshot 4. False means that no step is left.
bool run_next_step() {
    if (next_step >= pending_steps.size()) return false;
    DeskTest::snapshots.push_back(DeskTest::screen());
    // The index moves on before the step runs, so a step that leads back here gets the next one
    // and not itself again.
    pending_steps[next_step++]();
    return true;
}

std::string screen_text(const ScreenShot& shot) {
    std::string text;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            text += char(shot.at(r, c) & 0xFF);
    return text;
}

} // namespace

void EditorTest::steps(std::vector<void (*)()> steps) {
    pending_steps = std::move(steps);
    next_step = 0;
    on_idle = run_next_step;
}

std::string EditorTest::shot_row(size_t snapshot, int row) {
    if (snapshot >= snapshots.size()) return "";
    std::string text;
    for (int c = 1; c <= 80; ++c)
        text += char(snapshots[snapshot].at(row, c) & 0xFF);
    return text;
}

// Gives 0 both for a snapshot without a known dialog and for one that was never taken. The first
// match in the order of the list wins, whatever its place on the screen.
int EditorTest::dialog_shown(size_t snapshot) {
    if (snapshot >= snapshots.size()) return 0;
    const std::string screen = screen_text(snapshots[snapshot]);
    for (int number : {302, 307, 309, 312, 313, 440, 441, 442, 443, 401, 402, 403, 404,
                       406, 407, 410, 411, 414, 415, 417, 418, 419, 422, 428, 430, 431}) {
        // The names in a message are not known here, so x and y stand in for them and only the
        // first characters are compared. 440 is given numbers instead.
        std::string start =
            number == 440 ? msg(number, 0, 1).substr(0, 18) : msg(number, "x", "y").substr(0, 18);
        if (number == 431) start = msg(number, "").substr(1, 18);
        // Up to where they differ from 419 and hold no name.
        if (number == 441) start = msg(number, "").substr(0, 40);
        if (number == 442) start = start.substr(0, 15);
        // Its name comes first and moves the rest: the end is sought.
        if (number == 443) start = msg(number, "").substr(msg(number, "").size() - 11);
        if (number == 307 || number == 309) start = start.substr(0, 12);
        if (screen.find(start) != std::string::npos) return number;
    }
    return 0;
}

std::string EditorTest::dialogs_shown() {
    std::string out;
    for (size_t i = 0; i < snapshots.size(); ++i)
        if (int n = dialog_shown(i)) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

FormValues values_of(std::initializer_list<Cell> cells) {
    return with_cells(FormValues{}, cells);
}

FormValues with_cells(FormValues values, std::initializer_list<Cell> cells) {
    for (const Cell& c : cells) {
        if (!c.group) {
            values.set(c.field, c.text);
            continue;
        }
        FormGroup& g = values.ensure_group(c.group);
        // Skipped rows are made empty: a cell for row 2 of a new group leaves rows 0 and 1 blank.
        while (int(g.rows.size()) <= c.row)
            g.rows.emplace_back();
        g.rows[size_t(c.row)].set(c.field, c.text);
    }
    return values;
}

std::string values_text(const FormValues& values) {
    auto row_text = [](const FormRow& row) {
        std::vector<FormCell> cells = row.cells;
        std::sort(cells.begin(), cells.end(),
                  [](const FormCell& a, const FormCell& b) { return a.field < b.field; });
        std::string out;
        for (const FormCell& c : cells)
            out += std::to_string(c.field) + "=" + c.text + ";";
        return out;
    };
    std::string out = row_text(values.singles);
    std::vector<FormGroup> groups = values.groups;
    std::sort(groups.begin(), groups.end(),
              [](const FormGroup& a, const FormGroup& b) { return a.number < b.number; });
    for (const FormGroup& g : groups) {
        bool any = false;
        for (const FormRow& r : g.rows)
            any = any || !r.empty();
        // A group with only empty rows reads the same as no group, but an empty row beside a
        // filled one still shows as [].
        if (!any) continue;
        out += "\n" + std::to_string(g.number) + ":";
        for (const FormRow& r : g.rows)
            out += " [" + row_text(r) + "]";
    }
    return out;
}

void fkey(int n) {
    // Scan codes of F1 to F10 run from 59 to 68, so F6 gives 64.
    DeskTest::key(58 + n);
}
void tab(int times) {
    for (int i = 0; i < times; ++i)
        DeskTest::key(15, 9);
}
void esc() {
    DeskTest::key(1, 27);
}
void space() {
    DeskTest::key(57, 32);
}
void enter() {
    DeskTest::key(28, 13);
}

Zoo make_zoo() {
    Zoo z{};
    z.animal = object_new();
    object_set_name(z.animal, "animal");
    z.covering = attribute_new(z.animal);
    attribute_set_name(z.covering, "covering");
    z.dog = object_new();
    object_set_name(z.dog, "dog");
    object_add_parent(z.dog, z.animal);
    // Gives dog its copy of covering, which the lookup on the next line needs.
    propagate(z.dog);
    z.dog_covering = attribute_find_in("dog", "covering");
    z.sound = attribute_new(z.dog);
    attribute_set_name(z.sound, "sound");
    Word* big = word_intern("big");
    Word* large = word_intern("large");
    word_join_synonyms(big, large);
    // As a loaded knowledge base holds them: no word is pending.
    remove_member(kb.pending_words, big);
    remove_member(kb.pending_words, large);
    return z;
}
