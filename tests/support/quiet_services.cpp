// Every test program starts with a services record whose seams are all
// filled with tables that do nothing, as a module tested alone has nobody
// above it; a fixture puts the parts it tests in their place.
#include "core/pool.h"
#include "core/search_path.h"
#include "engine/consult_io.h"
#include "engine/eval.h"
#include "engine/guest_run.h"
#include "engine/progress.h"
#include "kbfile/file_commands.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "platform/process.h"
#include "platform/services.h"
#include "reports/report_file.h"
#include "screen/window.h"
#include "ui/dispatch.h"
#include "ui/menus.h"
#include "ui/report_writers.h"

namespace {

const MemoryPanic MEMORY_PANIC{};
const SynonymLookup SYNONYMS{};
const ProgramScreen PROGRAM_SCREEN{};
const KbClosing KB_CLOSING{};
const KbDialogs DIALOGS{};
const ConsultationIO CONSULTATION{};
const ExternalFunction EXTERNAL_FUNCTION{};
const ProgressDisplay PROGRESS{};
const GuestHooks GUEST_HOOKS{};
const KbFileHooks KB_FILE{};
const ReportViewers REPORT_VIEWERS{};
const ScreenSteps SCREEN_STEPS{};
const ReportWriters REPORT_WRITERS{};
const CommandTable COMMANDS{};
const MenuOperations MENU_OPERATIONS{};

const bool QUIET = [] {
    services_use({
        .memory_panic = {&MEMORY_PANIC},
        .synonyms = {&SYNONYMS},
        .program_screen = {&PROGRAM_SCREEN},
        .kb_closing = {&KB_CLOSING},
        .dialogs = {&DIALOGS},
        .consultation = {&CONSULTATION},
        .external_function = {&EXTERNAL_FUNCTION},
        .progress = {&PROGRESS},
        .guest_hooks = {&GUEST_HOOKS},
        .kb_file = {&KB_FILE},
        .report_viewers = {&REPORT_VIEWERS},
        .screen_steps = {&SCREEN_STEPS},
        .report_writers = {&REPORT_WRITERS},
        .commands = {&COMMANDS},
        .menu_operations = {&MENU_OPERATIONS},
    });
    return true;
}();

} // namespace
