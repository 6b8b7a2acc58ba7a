/*
 * Connects the guest programs, the shell, the tools and the pictures to the interactive program by
 * handing over functions and tables to be used later. guests_screen_install makes all the
 * registrations; the small functions above it adapt calls whose results nobody needs.
 */
#include "external/guests_install.h"

#include "engine/guest_manifest.h"
#include "engine/guest_run.h"
#include "engine/run.h"
#include "external/guest_requests_screen.h"
#include "external/guest_windows.h"
#include "external/picture.h"
#include "external/shell.h"
#include "external/tools.h"
#include "kbfile/file_commands.h"
#include "reports/rule_requests.h"
#include "ui/desk.h"
#include "ui/menus.h"
#include "ui/screen_dialogs.h"

namespace {

// A command holds records a guest might delete.
bool command_running() {
    return desk.command_depth != 0;
}

// Installed by address below. With static storage it stays valid however long that pointer is
// kept.
const GuestHooks SCREEN_HOOKS = {guest_window_for, guest_after_run, command_running};

void shell_item() {
    shell_to_dos();
}

// The result is dropped: show_pict_wait itself reports a known word whose picture cannot be shown.
void show_picture(const std::string& name) {
    show_pict_wait(name);
}

// What an opened knowledge base calls that cannot work goes to the
// conclusions.
void check_calls() {
    for (const std::string& warning : external_call_warnings())
        conclusion_message(warning);
}

} // namespace

void guests_screen_install() {
    guest_channel_install();
    for (const GuestRequestTable* table : {&guest_screen_requests, &guest_desk_requests,
                                           &guest_window_requests, &guest_rule_requests})
        guest_requests_install(*table);
    guest_hooks_install(&SCREEN_HOOKS);
    shell_install(shell_item);
    tools_install(choose_tool);
    picture_install(show_picture);
    kb_opened_install(check_calls);
}
