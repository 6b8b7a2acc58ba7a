#include "batch/batch_dialogs.h"

#include <csignal>

#include "batch/batch.h"
#include "core/msg.h"
#include "model/dialogs.h"

namespace {

volatile std::sig_atomic_t interrupt_pending = 0;
bool interrupt_taken = false;

void on_interrupt(int) {
    interrupt_pending = 1;
}

void notice(int, const std::string&) {}

void warning(int, const std::string& text) {
    batch_error(text);
}

// The only question whose Yes is the safe answer is 306 (stop saving and
// delete the partly written file; the previous file stays). Every other
// confirmation (305 and 308 stop, 307 and 309 create nothing, 304 does not
// replace a file) is answered No.
bool confirm(int number, const std::string&) {
    return number == 306;
}

// A run that was not told to save leaves the files as they are.
bool confirm_save(int, const std::string&, bool* cancelled) {
    if (cancelled) *cancelled = false;
    return false;
}

// Esc (SIGINT) was pressed: confirmation 308 is answered "stop".
bool keep_going() {
    if (!batch_interrupted()) return true;
    batch_error(msg(308));
    return false;
}

bool select_file(const std::string&, int, bool, std::string*, bool*) {
    return false;
}

bool ask_file_name(const std::string&, int, std::string*) {
    return false;
}

const KbDialogs BATCH_DIALOGS = {notice,     warning,     confirm,      confirm_save,
                                 keep_going, select_file, ask_file_name};

} // namespace

bool batch_interrupted() {
    if (!interrupt_pending) return false;
    interrupt_pending = 0;
    interrupt_taken = true;
    return true;
}

bool batch_was_interrupted() {
    return interrupt_taken;
}

void batch_dialogs_install() {
    kb_dialogs_install(&BATCH_DIALOGS);
    std::signal(SIGINT, on_interrupt);
}
