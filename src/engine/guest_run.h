// Running a guest program: an executable found by its name along the search
// path, started with its end of the channel, served request by request
// until it sends its result, and waited for. A guest never touches the
// shell's memory: whatever it sends is checked, and whatever goes wrong on
// its side (a malformed frame, an unknown handle, dying before its result,
// never answering) fails that run and no other.
#pragma once

#include <string>
#include <vector>

#include "engine/guest_frame.h"
#include "model/kb.h"

// A run in progress; runs nest (a request of one guest may start another),
// innermost first.
struct GuestRun {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
    GuestWindowView window;
    bool turn_requested = false; // request 98
    GuestRun* outer = nullptr;
};

// The innermost run (null: no guest runs).
GuestRun* guest_current();

// The name that runs a command line instead of a guest.
constexpr const char* RUN_GUEST_NAME = "RUN";
// A command line's argument, and the whole line, are at most this long.
constexpr size_t RUN_ARGUMENT_MAX = 511;
constexpr size_t RUN_LINE_MAX = 600;

// Why a run failed: whether the program was started (a call of a staying
// guest counts), and what went wrong, as the conclusions tell it.
struct GuestFailure {
    bool started = false;
    std::string reason;
};

// Runs the guest program (or, for the name RUN, the command line the
// arguments make) with the first 16 arguments, for the window (null: the
// open guest window the program owns, if any). True with the result text
// when the program ran and sent its result; false when it could not be
// found or started or its run failed (*result is then empty, and *failure,
// when given, says why).
//
// A guest that ends its call with a stay frame is kept running: the next
// call of the same program is sent to it on the same channel. It ends when
// the knowledge base is closed, when Wyndrell ends, or when a call of it
// fails. A call made while it serves another (a nested call) runs the
// program in a process of its own.
bool run_guest(const std::string& name, const std::vector<std::string>& arguments,
               const GuestWindowView* window, std::string* result, GuestFailure* failure = nullptr);

// Ends every staying guest; one serving a call ends when the call is done.
void guests_end_staying();
int guests_staying_count();
// Closing a knowledge base ends the staying guests.
extern const KbClosing GUESTS_END_STAYING;

// How runs are made; the non-interactive mode sets them.
struct GuestSettings {
    // A call that takes longer is stopped and fails (0: no limit).
    int timeout_ms = 0;
};
extern GuestSettings guest_settings;

// The attribute the running inference pursues (its innermost goal's), or
// null when none runs.
struct Attribute;
Attribute* guest_pursued_attribute();

// A guest name is a plain file name: not empty, no '/', not "." or "..".
bool guest_name_valid(const std::string& name);
// The program's file: the name (case-blind when not found as written), then
// the names of its word's synonyms in group order, each along the whole
// search path; the first executable regular file found. A synonym that is
// no plain file name is skipped, and added to *refused when given.
bool find_guest_program(const std::string& name, std::string* path,
                        std::vector<std::string>* refused = nullptr);
// Where a guest's output goes: guest.log in the scratch directory.
std::string guest_log_path();

// What the mode adds to a run, through the services record. Null entries
// do nothing.
struct GuestHooks {
    // The open guest window the program owns, for a run that names none:
    // its record (whose event pending is cleared first); false when none.
    bool (*window_for)(void* context, const std::string& program, GuestWindowView* view) = nullptr;
    // After every run, nested ones included (the user turn it asked for).
    void (*after_run)(void* context, GuestRun* run) = nullptr;
    // True while a command runs, which may hold records a guest would
    // delete.
    bool (*records_busy)(void* context) = nullptr;
    // Each line a guest writes to its standard error, with the program's
    // name; null: standard error goes to the log with standard output.
    void (*error_line)(void* context, const std::string& program,
                       const std::string& line) = nullptr;
};
// The hooks that add nothing.
extern const GuestHooks NO_GUEST_HOOKS;
// True while the screen's command holds records a guest would delete.
bool guest_records_busy();

// How long a stopped guest has to end after SIGTERM before SIGKILL.
constexpr int GUEST_STOP_GRACE_MS = 1000;
// How often, while a guest runs, the Esc check is made.
constexpr int GUEST_CHECK_MS = 200;
