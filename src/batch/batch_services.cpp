/*
 * Builds the record of services that a run without a screen works through, after a call that
 * registers the guest requests. The caller gets the record by value, while its entries are
 * addresses of hook tables defined elsewhere or below.
 */
#include "batch/batch_services.h"

#include "batch/batch_dialogs.h"
#include "batch/guest_commands.h"
#include "core/pool.h"
#include "engine/consult_io.h"
#include "engine/eval.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/progress.h"
#include "kbfile/file_commands.h"
#include "model/words.h"
#include "platform/process.h"
#include "reports/report_file.h"

namespace {

// Static, because the record takes its address and is used after batch_services has returned.
const MemoryPanic MESSAGE_ONLY = {.panic = nullptr};

} // namespace

Services batch_services() {
    batch_guest_requests();
    return {
        .memory_panic = {&MESSAGE_ONLY},
        .synonyms = {&WORD_SYNONYMS},
        .program_screen = {&NO_PROGRAM_SCREEN},
        .kb_closing = {&GUESTS_END_STAYING},
        .dialogs = {&BATCH_DIALOGS},
        .consultation = {&NO_CONSULTATION},
        .external_function = {&GUEST_EXTERNAL_FUNCTION},
        .progress = {&NO_PROGRESS},
        .guest_hooks = {&BATCH_GUEST_HOOKS},
        .kb_file = {&NO_KB_FILE_HOOKS},
        .report_viewers = {&NO_REPORT_VIEWERS},
    };
}
