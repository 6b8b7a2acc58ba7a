// The records the program is wired with: the screen's fills every seam and
// joins each part's commands and operations to the desk; the
// non-interactive mode's fills every seam but the screen's.
#include <gtest/gtest.h>

#include <vector>

#include "batch/batch_services.h"
#include "engine/consult_io.h"
#include "engine/guest_run.h"
#include "external/screen_services.h"
#include "model/dialogs.h"
#include "platform/services.h"
#include "screen/setup.h"
#include "ui/dispatch.h"
#include "ui/menus.h"
#include "ui/report_writers.h"

namespace {

// The null answer from services_first_missing means that no seam is empty. Its second argument
// says whether the screen's own seams count, so true is the stricter question.
TEST(ScreenServices, EverySeamIsFilledAndEveryPartAddsItsCommands) {
    ScreenTables tables;
    Services record;
    screen_services(&tables, &record);
    EXPECT_EQ(services_first_missing(record, true), nullptr);
    EXPECT_EQ(record.program_screen.ops, &SCREEN_PROGRAM_HANDOVER);
    // Commands are grouped by the part that must join them, so a failure names the part as well as
    // the number. Each number indexes tables.commands.rows directly; one in no list, such as 12,
    // is not checked here.
    const struct {
        const char* part;
        std::vector<int> commands;
    } parts[] = {
        {"desk", {0, 1, 2, 3, 4, 5, 6, 30, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42}},
        {"reports", {7, 8, 9, 24, 29, COMMAND_CHECK}},
        {"editors", {10, 11, 14, 15, 18, 19, 25, 26, 39, 40}},
    };
    for (const auto& part : parts)
        for (int number : part.commands)
            EXPECT_TRUE(tables.commands.rows[number].run) << part.part << " command " << number;
    EXPECT_TRUE(tables.dialogs.select_file && tables.dialogs.ask_file_name);
    EXPECT_TRUE(tables.consultation.pick_attribute && tables.consultation.pick_goal);
    EXPECT_TRUE(tables.menus.page_setup && tables.menus.shell && tables.menus.tools &&
                tables.menus.suspend);
    EXPECT_TRUE(tables.writers.why && tables.writers.explain);
    EXPECT_TRUE(tables.kb_file.discard && tables.kb_file.opened);
    const GuestHooks* guests = record.guest_hooks.ops;
    EXPECT_TRUE(guests->window_for && guests->after_run && guests->records_busy);
    // This one hook is expected to stay empty on the screen, while the batch record must fill it.
    EXPECT_FALSE(guests->error_line) << "a guest's errors go to its log";
}

TEST(ScreenServices, TheDeskAloneLeavesOnlyTheReportViewersToTheParts) {
    ScreenTables tables;
    Services record;
    desk_services(&tables, &record);
    // The answer names only the first gap. That it is the sole one shows below, where
    // report_services fills the same record and the answer turns null.
    EXPECT_STREQ(services_first_missing(record, true), "report_viewers");
    report_services(&tables, &record);
    EXPECT_EQ(services_first_missing(record, true), nullptr);
}

TEST(BatchServices, EverySeamButTheScreensIsFilled) {
    const Services record = batch_services();
    EXPECT_EQ(services_first_missing(record, false), nullptr);
    // The same record passes with false and fails with true, so the gap lies among the seams that
    // only the screen has to fill.
    EXPECT_STREQ(services_first_missing(record, true), "screen_steps");
    EXPECT_TRUE(record.dialogs.ops->select_file) << "file choices are cancelled";
    EXPECT_TRUE(record.guest_hooks.ops->error_line) << "a guest's errors are the mode's lines";
}

TEST(Services, AnEmptyRecordNamesItsFirstSeam) {
    EXPECT_STREQ(services_first_missing(Services{}, false), "memory_panic");
    Services record = batch_services();
    // Emptying one seam of an otherwise full record shows that the check looks past the first
    // seam, memory_panic, which is filled here.
    record.progress = {};
    EXPECT_STREQ(services_first_missing(record, false), "progress");
}

} // namespace
