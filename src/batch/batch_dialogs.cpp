#include "batch/batch_dialogs.h"

#include <signal.h>

#include <csignal>

#include "batch/batch.h"
#include "core/msg.h"
#include "model/dialogs.h"

namespace {

// Set by the signal handler alone.
volatile std::sig_atomic_t interrupt_pending = 0;
// Whether an Esc check took an interrupt, and the file the warnings are
// about.
struct DialogState {
    bool interrupt_taken = false;
    std::string warning_file;
};
DialogState state;

void on_interrupt(int) {
    interrupt_pending = 1;
}

void notice(void*, int, const std::string&) {}

void warning(void*, int number, const std::string& text) {
    batch_warning(number, state.warning_file.empty() ? text : state.warning_file + ": " + text);
}

// The only question whose Yes is the safe answer is "stop saving?" (it
// deletes the partly written file; the previous file stays). Every other
// confirmation is answered No: low memory and Esc stop, a missing attribute
// or object is not created, a file is not replaced.
// Saving over the file of a damaged load is safe too, since the file as it
// was is kept beside it: the run says so and answers Yes.
bool confirm(void*, int number, const std::string& text) {
    if (number == Msg::damaged_save_keeps_less)
        batch_error(text + " " + msg(Msg::batch_answers_yes));
    return number == Msg::confirm_stop_saving || number == Msg::damaged_save_keeps_less;
}

// A run that was not told to save leaves the files as they are.
bool confirm_save(void*, int, const std::string&, bool* cancelled) {
    if (cancelled) *cancelled = false;
    return false;
}

// Esc (SIGINT) was pressed: "go on with the current work?" is answered
// "stop". The run then says which work was interrupted.
bool keep_going(void*) {
    return !batch_interrupted();
}

bool select_file(void*, const std::string&, int, bool, std::string*, bool*) {
    return false;
}

bool ask_file_name(void*, const std::string&, int, std::string*) {
    return false;
}

} // namespace

const KbDialogs BATCH_DIALOGS = {
    .notice = notice,
    .warning = warning,
    .confirm = confirm,
    .confirm_save = confirm_save,
    .keep_going = keep_going,
    .select_file = select_file,
    .ask_file_name = ask_file_name,
};

bool batch_interrupted() {
    if (!interrupt_pending) return false;
    interrupt_pending = 0;
    state.interrupt_taken = true;
    return true;
}

bool batch_was_interrupted() {
    // An interrupt that no Esc check took yet (one that ended a wait for a
    // FIFO to open, say) counts too.
    batch_interrupted();
    return state.interrupt_taken;
}

void batch_warning_file(const std::string& path) {
    state.warning_file = path;
}

void batch_take_interrupt() {
    // Without SA_RESTART: a wait for input or for a FIFO to open ends with
    // EINTR, so that SIGINT stops the run at once.
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}
