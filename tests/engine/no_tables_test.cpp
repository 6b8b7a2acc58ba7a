// The engine and the file commands with nobody to talk to: no consultation
// interface and no dialogs installed, or tables whose operations are all
// left null. Questions are answered Unknown, nothing is picked or shown,
// the Esc check goes on, and every confirmation gives the safe answer.
#include <gtest/gtest.h>

#include "engine/consult_io.h"
#include "engine/goals.h"
#include "fixture.h"
#include "model/dialogs.h"
#include "model/records.h"

namespace {

const ConsultationIO EMPTY_IO{};
const KbDialogs EMPTY_DIALOGS{};

TEST(OperationTables, MissingOrEmptyTablesGiveTheSafeAnswers) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "tables of null operations" : "no tables");
        consultation_io_install(empty ? &EMPTY_IO : nullptr);
        kb_dialogs_install(empty ? &EMPTY_DIALOGS : nullptr);

        std::vector<AnswerRow> rows;
        EXPECT_EQ(io_ask(nullptr, nullptr, &rows), ASK_UNKNOWN);
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(io_keep_going());
        EXPECT_FALSE(io_confirm_low_memory()); // stop rather than go on blind
        io_conclusion_line("goes nowhere");
        io_conclusions_close();
        EXPECT_FALSE(io_show_text("notes.txt"));
        io_show_picture("picture.pic");
        EXPECT_FALSE(io_run_command("true"));
        Attribute* attribute = nullptr;
        Goal* goal = nullptr;
        EXPECT_FALSE(io_pick_attribute(&attribute));
        EXPECT_FALSE(io_pick_goal(&goal));

        dialog_notice_text(509, "shown to nobody");
        dialog_warning_text(420, "shown to nobody");
        EXPECT_FALSE(dialog_confirm_text(304, "Replace it?"));
        bool cancelled = false;
        EXPECT_FALSE(dialog_confirm_save_text(302, "Save?", &cancelled));
        EXPECT_TRUE(cancelled) << "an offer to save nobody answered is a Cancel, not a Discard";
        EXPECT_TRUE(dialog_keep_going());
        std::string path = "left alone";
        bool is_new = true;
        EXPECT_FALSE(dialog_select_file("Open", FILE_KIND_KB, true, &path, &is_new));
        EXPECT_FALSE(is_new);
        EXPECT_FALSE(dialog_ask_file_name("Save as", FILE_KIND_KB, &path));
        EXPECT_EQ(path, "left alone");
    }
    consultation_io_install(nullptr);
    kb_dialogs_install(nullptr);
}

TEST(OperationTables, InstallingGivesThePreviousTable) {
    EXPECT_EQ(consultation_io_install(&EMPTY_IO), nullptr);
    EXPECT_EQ(consultation_io(), &EMPTY_IO);
    EXPECT_EQ(consultation_io_install(nullptr), &EMPTY_IO);
    EXPECT_EQ(kb_dialogs_install(&EMPTY_DIALOGS), nullptr);
    EXPECT_EQ(kb_dialogs(), &EMPTY_DIALOGS);
    EXPECT_EQ(kb_dialogs_install(nullptr), &EMPTY_DIALOGS);
}

// A consultation with nobody there runs to its end: the question is
// answered Unknown, so the rule that needs it cannot conclude, and nothing
// is aborted. Commands that need a pick do nothing.
TEST_F(EngineTest, AConsultationWithoutTablesRunsToItsEnd) {
    Object* lamp = object("lamp");
    Attribute* power = attribute(lamp, "switch");
    Attribute* state = attribute(lamp, "state");
    Rule* r = rule();
    premise(r, power, REL_IS, "on");
    conclude(r, state, REL_IS, "lit");
    goal(state);
    consultation_io_install(nullptr);
    kb_dialogs_install(nullptr);
    EXPECT_TRUE(attempt_all_command());
    EXPECT_FALSE(last_run_aborted());
    EXPECT_EQ(values(power), "");
    EXPECT_EQ(values(state), "");
    EXPECT_FALSE(backchain_command(nullptr));
    EXPECT_FALSE(attempt_one_command(nullptr));
}

} // namespace
