/*
 * Fills in the tables and the services record through which the rest of the program reaches the
 * viewers, reports, dialogs, menus and guest programs. Each part writes its own entries, and
 * screen_services runs the parts one after another on the same two objects. The entries are mostly
 * lambdas without captures that ignore their context pointer and forward to an ordinary function,
 * since the state they work on is kept elsewhere. They are stored here and called later.
 */
#include "external/screen_services.h"

#include "editors/editors.h"
#include "engine/guest_manifest.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/run.h"
#include "external/file_prompt.h"
#include "external/file_selector.h"
#include "external/guest_requests_screen.h"
#include "external/guest_windows.h"
#include "external/picture.h"
#include "external/shell.h"
#include "external/suspend.h"
#include "external/tools.h"
#include "reports/check_listing.h"
#include "reports/explain_report.h"
#include "reports/listings.h"
#include "reports/report_file.h"
#include "reports/rule_requests.h"
#include "reports/status_report.h"
#include "reports/why_report.h"
#include "ui/desk.h"
#include "ui/viewer.h"

namespace {

// The listings and the status report are written by a module the
// non-interactive mode shares, so the screen's viewers and the commands
// that show them are joined to it here.
const ReportViewers SCREEN_VIEWERS = {
    .close = [](void*, int slot) { viewer_close(slot); },
    .open = [](void*, int slot, const std::string& path) { return viewer_open(slot, path) != 0; },
};

// The hooks a guest run needs from the screen. records_busy is true while the desk's command depth
// is not zero, so nested commands count until the outermost one has ended.
const GuestHooks SCREEN_HOOKS = {
    .window_for = [](void*, const std::string& program,
                     GuestWindowView* view) { return guest_window_for(program, view); },
    .after_run = [](void*, GuestRun* run) { guest_after_run(run); },
    // A command holds records a guest might delete.
    .records_busy = [](void*) { return desk.command_depth != 0; },
};

} // namespace

bool screen_write_why(void*, const List* in_progress, std::string* path) {
    // Three outcomes become two: only a written file gives true. The warning is given here because
    // the caller cannot tell from false whether writing failed or there was nothing to show.
    const ReportOutcome made = make_why_file(in_progress, path);
    if (made == REPORT_FAILED) report_failure_warning();
    return made == REPORT_WRITTEN;
}

bool screen_write_explanation(void*, const Attribute* attribute, bool why_not, std::string* path) {
    return make_explain_file(attribute, why_not, path) == REPORT_WRITTEN;
}

void report_services(ScreenTables* tables, Services* record) {
    record->report_viewers = {&SCREEN_VIEWERS};
    tables->writers = {.why = screen_write_why, .explain = screen_write_explanation};
    // Each assignment replaces the whole row, so members other than run go back to their defaults.
    // Anything else a row should hold has to be set in the same braces or afterwards.
    CommandRow* rows = tables->commands.rows;
    rows[7] = {.run = [](void*) { return rule_listing(); }};
    rows[8] = {.run = [](void*) { return object_listing(); }};
    rows[9] = {.run = [](void*) { return word_listing(); }};
    rows[24] = {.run = [](void*) { return status_report(); }};
    rows[29] = {.run = [](void*) { return goal_listing(); }};
    rows[COMMAND_CHECK] = {.run = [](void*) { return check_listing(); }};
}

void external_services(ScreenTables* tables) {
    tables->dialogs.select_file = [](void*, const std::string& title, int kind, bool offer_new,
                                     std::string* path, bool* is_new) {
        return select_file(title, kind, offer_new, path, is_new);
    };
    tables->dialogs.ask_file_name = [](void*, const std::string& title, int kind,
                                       std::string* path) {
        return ask_file_name(title, kind, path);
    };
    tables->menus.suspend = [](void*) { suspend_program(); };
}

void guest_services(ScreenTables* tables, Services* record) {
    // The request table is reached without tables or record, so these calls change it for the
    // whole program, whichever record is being filled.
    guest_channel_requests();
    for (const GuestRequestTable* table : {&guest_screen_requests, &guest_desk_requests,
                                           &guest_window_requests, &guest_rule_requests})
        guest_requests_put(*table);
    // The record gets the address of the hooks, not a copy; SCREEN_HOOKS has static storage, so
    // the pointer stays valid.
    record->guest_hooks = {&SCREEN_HOOKS};
    record->external_function = {&GUEST_EXTERNAL_FUNCTION};
    record->kb_closing = {&GUESTS_END_STAYING};
    tables->menus.shell = [](void*) { shell_to_dos(); };
    tables->menus.tools = [](void*) { choose_tool(); };
    tables->consultation.show_picture = [](void*, const std::string& name) {
        show_pict_wait(name);
    };
    // What an opened knowledge base calls that cannot work goes to the
    // conclusions.
    tables->kb_file.opened = [](void*) {
        for (const std::string& warning : external_call_warnings())
            conclusion_message(warning);
    };
}

// The order counts wherever two parts set the same entry: the later one wins. The desk goes first,
// so the parts above it can complete or replace what it set.
void screen_services(ScreenTables* tables, Services* record) {
    desk_services(tables, record);
    report_services(tables, record);
    editors_services(tables);
    external_services(tables);
    guest_services(tables, record);
}
