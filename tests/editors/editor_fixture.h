// The editors on the headless desk: forms of wyndrell.res, the editors'
// commands installed, the knowledge base as its file holds it, and the
// warnings and confirmations the screen showed.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "../ui/form_fixture.h"
#include "editors/editor.h"
#include "editors/kinds.h"

class EditorTest : public FormTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The bytes of the knowledge base saved to a scratch file.
    static std::string kb_bytes();
    // Runs the command over the keys scripted.
    static int command(int number);
    // Runs the kind's edit loop over the values (entity null: a new one) as
    // the command does, with the keys scripted; the form is closed after.
    EditEnd edit(const EditorKind& kind, const FormValues& values, void* entity);
    // The editor set up as the command sets it up for the modify form.
    void prepare(const EditorKind& kind, const FormValues& values, void* entity);
    // Opens the kind's modify form over the values, without running its loop.
    void open_editor(const EditorKind& kind, const FormValues& values, void* entity);
    // The warning or confirmation number whose text a snapshot shows (0: none).
    static int dialog_shown(size_t snapshot = 0);
    // Every dialog number the snapshots show, in order.
    static std::string dialogs_shown();

    // Runs each step when the script next runs out (after a snapshot of
    // the screen), then ends as usual.
    static void steps(std::vector<void (*)()> steps);
    // A row of a snapshot; row 3 holds the form's title.
    static std::string shot_row(size_t snapshot, int row);
    static std::string title(size_t snapshot) { return shot_row(snapshot, 3); }

    Editor editor;
};

// One text of a form: a single field (group 0) or a cell of a table's row.
struct Cell {
    uint16_t group;
    int row;
    uint16_t field;
    const char* text;
};
FormValues values_of(std::initializer_list<Cell> cells);
// The values with the cells set over them (an empty text removes one).
FormValues with_cells(FormValues values, std::initializer_list<Cell> cells);
// Every text of the values, in a fixed order, for comparing.
std::string values_text(const FormValues& values);

// Keys.
void fkey(int n);
void tab(int times = 1);
void esc();
void space();
void enter();

// A small knowledge base: object animal with attribute covering; object
// dog, child of animal, with its copy of covering and its own attribute
// sound; word big with synonym large.
struct Zoo {
    Object *animal, *dog;
    Attribute *covering, *dog_covering, *sound;
};
Zoo make_zoo();
