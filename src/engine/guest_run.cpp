#include "engine/guest_run.h"

#include <chrono>

#include "core/msg.h"
#include "engine/guest_requests.h"
#include "engine/named_files.h"
#include "engine/run.h"
#include "model/dialogs.h"
#include "model/names.h"
#include "platform/guest_process.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

GuestRun* current = nullptr;
const GuestHooks* hooks = nullptr;

// A run may start another (through a request); each level keeps this much
// stack for the requests it serves.
constexpr size_t GUEST_STACK_RESERVE = 64 * 1024;
constexpr size_t READ_CHUNK = 64 * 1024;
constexpr std::chrono::microseconds GUEST_BUSY_WAIT{200};

using Clock = std::chrono::steady_clock;

struct Conversation {
    GuestProcess process;
    std::string outgoing; // the frame being sent
    size_t sent = 0;
    std::string incoming; // what arrived and is not yet taken
    bool result_taken = false;
    std::string result;
    bool failed = false; // the run fails
    bool stop = false;   // and the guest is ended
    bool at_end = false; // the channel's end was reached
    Clock::time_point next_check;
    Clock::time_point busy_until; // the next request is looked for without sleeping
};

void fail(Conversation* c) {
    c->failed = true;
    c->stop = true;
}

bool sending(const Conversation* c) {
    return c->sent < c->outgoing.size();
}

// The Esc check, at most every GUEST_CHECK_MS, whatever the guest does.
void check_user(Conversation* c) {
    const Clock::time_point now = Clock::now();
    if (now < c->next_check) return;
    if (!dialog_keep_going()) {
        // The user stopped the work, not this guest alone: the inference
        // that called it stops too.
        stop_run();
        fail(c);
    }
    c->next_check = Clock::now() + std::chrono::milliseconds(GUEST_CHECK_MS);
}

int until_check(const Conversation* c) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(c->next_check - Clock::now());
    return left.count() < 0 ? 0 : int(left.count()) + 1;
}

// Serves the whole frames that arrived, one at a time: the next is taken
// only once the reply to the one before has gone.
void take_frames(Conversation* c) {
    while (!c->failed && !c->result_taken && !sending(c) &&
           c->incoming.size() >= GUEST_FRAME_HEADER) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c->incoming.data());
        GuestFrameHeader header{};
        if (!guest_read_header(bytes, &header)) return fail(c);
        const size_t whole = GUEST_FRAME_HEADER + header.length;
        if (c->incoming.size() < whole) return;
        const uint8_t* body = bytes + GUEST_FRAME_HEADER;
        if (header.kind == FRAME_REQUEST) {
            GuestRequest request;
            if (!guest_decode_request(body, header.length, &request)) return fail(c);
            c->incoming.erase(0, whole);
            GuestReply reply;
            bool bad_handle = false;
            guest_serve(request, &reply, &bad_handle);
            if (bad_handle) return fail(c);
            c->outgoing.clear();
            c->sent = 0;
            guest_encode_reply(reply, &c->outgoing);
            c->busy_until = Clock::now() + GUEST_BUSY_WAIT;
        } else if (header.kind == FRAME_RESULT) {
            if (!guest_decode_result(body, header.length, &c->result)) return fail(c);
            c->incoming.clear();
            c->result_taken = true;
        } else {
            return fail(c);
        }
    }
}

void send_some(Conversation* c) {
    const long n = guest_channel_write(&c->process, c->outgoing.data() + c->sent,
                                       c->outgoing.size() - c->sent);
    if (n < 0) return fail(c);
    c->sent += size_t(n);
    if (!sending(c)) {
        c->outgoing.clear();
        c->sent = 0;
        take_frames(c);
    }
}

void read_some(Conversation* c) {
    char chunk[READ_CHUNK];
    bool failed = false;
    const long n = guest_channel_read(&c->process, chunk, sizeof chunk, &failed);
    if (n == 0) {
        c->at_end = true;
    } else if (n < 0) {
        if (failed) c->at_end = true;
    } else if (!c->result_taken) {
        c->incoming.append(chunk, size_t(n));
        take_frames(c);
    }
    // What a guest sends after its result is not read.
}

// Runs the conversation until the channel ends (or the run fails). After
// a reply the next request is looked for a moment without sleeping: a guest
// asks again within microseconds, and waking a process that slept on
// another processor costs far more than that.
void converse(Conversation* c) {
    c->next_check = Clock::now() + std::chrono::milliseconds(GUEST_CHECK_MS);
    while (!c->failed && !c->at_end) {
        const bool writing = sending(c);
        const bool busy = Clock::now() < c->busy_until;
        const int ready =
            guest_channel_wait(&c->process, !writing, writing, busy ? 0 : until_check(c));
        if (ready & CHANNEL_WRITABLE) send_some(c);
        if (!c->failed && (ready & CHANNEL_READABLE)) read_some(c);
        // A guest that ended while something it started holds the channel.
        if (!ready && !busy && guest_process_ended(&c->process)) {
            if (guest_channel_wait(&c->process, !writing, false, 0)) read_some(c);
            c->at_end = true;
        }
        if (!c->failed) check_user(c);
    }
    // A frame begun but never finished, or no result at all.
    if (!c->result_taken || !c->incoming.empty()) c->failed = true;
}

// Waits until the guest has ended: at once after its result, as a rule.
void wait_for_end(Conversation* c) {
    while (!c->stop && !guest_process_wait(&c->process, until_check(c)))
        check_user(c);
    if (c->stop) guest_process_stop(&c->process, GUEST_STOP_GRACE_MS);
}

bool runnable(const std::string& path) {
    return program_file(path);
}

// The RUN name: the arguments joined by blanks make a command line, and the
// result is the program's exit status. Nothing is cut: a longer argument or
// line fails.
bool run_command_line(const std::vector<std::string>& arguments, std::string* result) {
    std::string line;
    for (const std::string& a : arguments) {
        if (a.size() > RUN_ARGUMENT_MAX) return false;
        if (!line.empty()) line += ' ';
        line += a;
    }
    if (line.size() > RUN_LINE_MAX) return false;
    int status = 0;
    if (!run_program(line, &status)) return false;
    *result = std::to_string(status);
    return true;
}

} // namespace

GuestRun* guest_current() {
    return current;
}

const GuestHooks* guest_hooks() {
    return hooks;
}

const GuestHooks* guest_hooks_install(const GuestHooks* installed) {
    const GuestHooks* previous = hooks;
    hooks = installed;
    return previous;
}

bool guest_name_valid(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool find_guest_program(const std::string& name, std::string* path,
                        std::vector<std::string>* refused) {
    if (!guest_name_valid(name)) return false;
    // Every name goes through the same check: a synonym such as ../x or
    // /bin/sh would otherwise start a program outside the search path.
    for (const std::string& candidate : named_file_candidates(name)) {
        if (!guest_name_valid(candidate)) {
            if (refused) refused->push_back(candidate);
            continue;
        }
        if (!find_file_named(candidate, runnable, path)) continue;
        // The working directory's entry is named as such, never looked up on PATH.
        if (path->find('/') == std::string::npos) *path = "./" + *path;
        return true;
    }
    return false;
}

std::string guest_log_path() {
    return scratch_dir().empty() ? std::string("/dev/null") : scratch_dir() + "guest.log";
}

bool run_guest(const std::string& name, const std::vector<std::string>& arguments,
               const GuestWindowView* window, std::string* result) {
    result->clear();
    if (names_equal(name.c_str(), RUN_GUEST_NAME)) return run_command_line(arguments, result);
    GuestRun run;
    run.name = name;
    // A stopped inference starts no more programs.
    if (current_run && current_run->aborted) return false;
    std::vector<std::string> refused;
    const bool found = find_guest_program(name, &run.path, &refused);
    for (const std::string& r : refused)
        conclusion_message(msg(2077, r, name));
    if (!found || !stack_has_room(GUEST_STACK_RESERVE)) return false;
    run.arguments.assign(arguments.begin(),
                         arguments.begin() +
                             long(std::min<size_t>(arguments.size(), GUEST_ARGS_MAX)));
    if (window)
        run.window = *window;
    else if (hooks && hooks->window_for)
        hooks->window_for(name, &run.window);

    GuestStart start;
    start.arguments = run.arguments;
    start.window = run.window;
    Conversation c;
    guest_encode_start(start, &c.outgoing);
    if (c.outgoing.size() > GUEST_FRAME_HEADER + GUEST_BODY_MAX) return false;
    if (!guest_process_start(run.path, guest_log_path(), &c.process)) return false;

    run.outer = current;
    current = &run;
    converse(&c);
    guest_channel_close(&c.process);
    wait_for_end(&c);
    current = run.outer;
    if (hooks && hooks->after_run) hooks->after_run(&run);
    if (c.failed) return false;
    *result = c.result;
    return true;
}
