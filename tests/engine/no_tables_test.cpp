// The engine and the file commands with nobody to talk to: tables whose
// operations are all left null, or (in a release build) no tables in the
// services record at all. Questions are answered Unknown, nothing is
// picked or shown, the Esc check goes on, and every confirmation gives the
// safe answer. A debug build stops at a seam nothing filled, naming it.
#include <gtest/gtest.h>

#include "engine/consult_io.h"
#include "engine/goals.h"
#include "fixture.h"
#include "model/dialogs.h"
#include "model/records.h"
#include "platform/services.h"

namespace {

const ConsultationIO EMPTY_IO{};
const KbDialogs EMPTY_DIALOGS{};

Services with(const ConsultationIO* io, const KbDialogs* dialogs) {
    Services record = services();
    record.consultation = {io};
    record.dialogs = {dialogs};
    return record;
}

#ifdef NDEBUG
constexpr bool MISSING_TABLES_RUN = true;
#else
constexpr bool MISSING_TABLES_RUN = false;
#endif

TEST(OperationTables, MissingOrEmptyTablesGiveTheSafeAnswers) {
    for (const bool empty : {false, true}) {
        if (!empty && !MISSING_TABLES_RUN) continue;
        SCOPED_TRACE(empty ? "tables of null operations" : "no tables");
        const ServicesScope scope(
            with(empty ? &EMPTY_IO : nullptr, empty ? &EMPTY_DIALOGS : nullptr));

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
}

TEST(OperationTables, ADebugBuildStopsAtASeamNothingFilled) {
    if (MISSING_TABLES_RUN) GTEST_SKIP() << "a release build goes on with the safe answers";
    const ServicesScope scope(with(nullptr, nullptr));
    std::vector<AnswerRow> rows;
    EXPECT_DEATH(io_ask(nullptr, nullptr, &rows), "no consultation");
    EXPECT_DEATH(dialog_keep_going(), "no dialogs");
}

TEST(OperationTables, AScopeSwapsTheWholeRecordAndPutsThePreviousBack) {
    const ConsultationIO* io = consultation_io();
    const KbDialogs* dialogs = kb_dialogs();
    {
        const ServicesScope outer(with(&EMPTY_IO, &EMPTY_DIALOGS));
        EXPECT_EQ(consultation_io(), &EMPTY_IO);
        EXPECT_EQ(kb_dialogs(), &EMPTY_DIALOGS);
        {
            const ConsultationIO other{};
            const ServicesScope inner(with(&other, &EMPTY_DIALOGS));
            EXPECT_EQ(consultation_io(), &other);
        }
        EXPECT_EQ(consultation_io(), &EMPTY_IO);
    }
    EXPECT_EQ(consultation_io(), io);
    EXPECT_EQ(kb_dialogs(), dialogs);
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
    const ServicesScope nobody(with(&EMPTY_IO, &EMPTY_DIALOGS));
    EXPECT_TRUE(attempt_all_command());
    EXPECT_FALSE(last_run_aborted());
    EXPECT_EQ(values(power), "");
    EXPECT_EQ(values(state), "");
    EXPECT_FALSE(backchain_command(nullptr));
    EXPECT_FALSE(attempt_one_command(nullptr));
}

} // namespace
