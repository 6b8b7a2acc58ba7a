// A guest program's process and its channel: one end of a Unix-domain
// socket pair is inherited by the guest, the other stays with the shell.
// The guest reads nothing from the terminal and writes nothing to it: its
// standard input is /dev/null and its output goes to a log file. It runs in
// a process group of its own, so that a key that makes a signal reaches the
// shell alone, and stopping it ends whatever it started in its group.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct GuestProcess {
    pid_t pid = -1;
    int channel = -1; // the shell's end, non-blocking; -1 once closed
    int errors = -1;  // the guest's standard error when kept apart, non-blocking
    bool ended = false;
    bool reaped = false; // its number is free again
    int status = 0;      // once ended: the exit status, or 128 plus the signal
    int signal = 0;      // once ended: the signal that ended it, or 0
};

// The guest's end of the channel, as its command line names it.
constexpr int GUEST_CHANNEL_FD = 3;

// Starts the program at path with the argument list (path, "W", the number
// of the guest's end of the channel), never through a shell or PATH. Output
// is appended to log_path (to /dev/null when it cannot be opened); with
// errors_apart the standard error comes through a pipe instead
// (guest_errors_read). False when the channel or the process cannot be had.
bool guest_process_start(const std::string& path, const std::string& log_path, bool errors_apart,
                         GuestProcess* guest);

// What the channel is ready for after guest_channel_wait.
enum : int { CHANNEL_READABLE = 1, CHANNEL_WRITABLE = 2, CHANNEL_ERRORS = 4 };
// Waits at most timeout_ms until the channel can be read (bytes, or its
// end) when want_read, or written when want_write, or the standard error
// kept apart has something; gives the CHANNEL_ bits that hold (0 when the
// time ran out).
int guest_channel_wait(const GuestProcess* guest, bool want_read, bool want_write, int timeout_ms);
// Reads what is there: the count, 0 at the end of the channel, -1 when
// nothing is there yet or the channel failed (*failed tells which).
long guest_channel_read(GuestProcess* guest, void* buffer, size_t size, bool* failed);
// Writes what the channel takes now: the count, or -1 when it failed.
long guest_channel_write(GuestProcess* guest, const void* bytes, size_t size);
void guest_channel_close(GuestProcess* guest);
// Appends what the standard error kept apart holds now; closes it at its end.
void guest_errors_read(GuestProcess* guest, std::string* text);
void guest_errors_close(GuestProcess* guest);

// True once the process has ended (it is not reaped yet); never waits.
bool guest_process_ended(GuestProcess* guest);
// Waits at most timeout_ms for the process to end; true (and the process
// reaped) once it has.
bool guest_process_wait(GuestProcess* guest, int timeout_ms);
// Waits until the process has ended and reaps it.
void guest_process_reap(GuestProcess* guest);
// Ends the process and its whole group: SIGTERM, then, once the process
// has ended or grace_ms have passed, SIGKILL to whatever of the group is
// left; the process is reaped.
void guest_process_stop(GuestProcess* guest, int grace_ms);

// A regular file that this process may run.
bool program_file(const std::string& path);
