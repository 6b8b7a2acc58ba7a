// The interactive program's start, its panic, and the desk's part of the
// screen's services record.
#pragma once

#include "engine/consult_io.h"
#include "kbfile/file_commands.h"
#include "model/dialogs.h"
#include "platform/services.h"
#include "ui/dispatch.h"
#include "ui/menus.h"
#include "ui/report_writers.h"

// The tables of the screen's record that the parts above the desk
// complete; they live as long as the record that points at them.
struct ScreenTables {
    KbDialogs dialogs;
    ConsultationIO consultation;
    CommandTable commands;
    MenuOperations menus;
    ReportWriters writers;
    KbFileHooks kb_file;
};

// Fills the tables and the whole record for the desk alone: the menu bar,
// the notice, the viewers, what discarding a knowledge base closes, the
// dialogs, the consultation with the question form, the desk's commands
// and page setup, the Working indicator, the memory panic that warns and
// offers to save, and the terminal handed over to programs. The seams
// whose work lies above the desk get tables that do nothing (report
// writers, guest programs, external functions), or none (the report
// viewers, whose table the reports define); the parts above fill them.
void desk_services(ScreenTables* tables, Services* record);
// The steps after the screen is up: the menu state cleared, the start-up
// command (an empty knowledge base, then Open of the one named on the
// command line), the items enabled, the first-run hint on an empty desk,
// and the main loop. Quit ends the process from inside it.
[[noreturn]] void desk_main();
