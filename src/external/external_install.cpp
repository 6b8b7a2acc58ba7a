/*
 * Registers select_file and ask_file_name as a pair, then suspend_program through its own
 * installer.
 */
#include "external/external_install.h"

#include "external/file_prompt.h"
#include "external/file_selector.h"
#include "external/suspend.h"
#include "ui/menus.h"
#include "ui/screen_dialogs.h"

void external_install() {
    file_choosers_install(select_file, ask_file_name);
    suspend_install(suspend_program);
}
