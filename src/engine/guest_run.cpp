#include "engine/guest_run.h"

#include <string.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_requests.h"
#include "engine/named_files.h"
#include "engine/run.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "model/names.h"
#include "platform/cleanup.h"
#include "platform/guest_process.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/services.h"

GuestSettings guest_settings;

namespace {

// A run may start another (through a request); each level keeps this much
// stack for the requests it serves.
constexpr size_t GUEST_STACK_RESERVE = 64 * 1024;
constexpr size_t READ_CHUNK = 64 * 1024;
constexpr std::chrono::microseconds GUEST_BUSY_WAIT{200};
// While the standard error is kept apart, it is read at least this often.
constexpr int ERRORS_CHECK_MS = 10;

using Clock = std::chrono::steady_clock;

// A guest's process and channel: for one call, or staying for many.
struct GuestLink {
    std::string name; // the program as the call named it
    std::string path;
    GuestProcess process;
    uint64_t received = 0; // bytes taken from the channel, for the places of faults
    std::string errors;    // standard error kept apart, not yet a whole line
    bool busy = false;     // a call is being served
    bool closing = false;  // ends once its call is done
};

// The run being served (runs nest, each keeping the one it interrupted),
// and the guests that stay running, one for each program.
struct GuestRuns {
    GuestRun* current = nullptr;
    std::vector<std::unique_ptr<GuestLink>> staying;
};
GuestRuns runs;

enum Fault {
    FAULT_NONE,
    FAULT_NO_RESULT, // the channel ended without a result
    FAULT_CUT,       // it ended within a frame
    FAULT_MALFORMED,
    FAULT_TOO_LONG,
    FAULT_HANDLE,
    FAULT_USER,
    FAULT_TIMEOUT,
    FAULT_CHANNEL,
};

struct Conversation {
    explicit Conversation(GuestLink* l) : link(l) {}
    GuestLink* link;
    std::string outgoing; // the frame being sent
    size_t sent = 0;
    std::string incoming; // what arrived and is not yet taken
    bool result_taken = false;
    bool stays = false; // the result came in a stay frame
    std::string result;
    Fault fault = FAULT_NONE;
    std::string reason;        // the fault's text, once the guest has ended
    uint64_t fault_at = 0;     // a byte of the channel
    uint32_t fault_number = 0; // a frame's kind, a result's length, a handle
    bool stop = false;         // the guest is ended
    bool at_end = false;       // the channel's end was reached
    Clock::time_point next_check = Clock::now() + std::chrono::milliseconds(GUEST_CHECK_MS);
    Clock::time_point busy_until; // the next request is looked for without sleeping
    Clock::time_point deadline = Clock::time_point::max(); // the timeout
};

bool failed(const Conversation* c) {
    return c->fault != FAULT_NONE;
}

// The first fault is the one told.
void fail(Conversation* c, Fault fault, uint64_t at = 0, uint32_t number = 0) {
    if (!failed(c)) {
        c->fault = fault;
        c->fault_at = at;
        c->fault_number = number;
    }
    c->stop = true;
}

bool sending(const Conversation* c) {
    return c->sent < c->outgoing.size();
}

// True when the mode takes the lines of a guest's standard error apart.
bool errors_apart() {
    const GuestHooks* hooks = services_need(services().guest_hooks, "guest_hooks");
    return hooks && hooks->error_line;
}

void pass_error_line(const std::string& program, const std::string& line) {
    if (errors_apart())
        services().guest_hooks.ops->error_line(services().guest_hooks.context, program, line);
}

// The lines of standard error kept apart go on, each with the guest's name.
void pass_errors(GuestLink* link, bool at_end) {
    if (link->process.errors < 0 && link->errors.empty()) return;
    guest_errors_read(&link->process, &link->errors);
    size_t from = 0;
    for (size_t end; (end = link->errors.find('\n', from)) != std::string::npos; from = end + 1)
        pass_error_line(link->name, link->errors.substr(from, end - from));
    link->errors.erase(0, from);
    if (at_end && !link->errors.empty()) {
        pass_error_line(link->name, link->errors);
        link->errors.clear();
    }
}

// The Esc check, at most every GUEST_CHECK_MS, and the timeout.
void check_user(Conversation* c) {
    const Clock::time_point now = Clock::now();
    if (now >= c->deadline) return fail(c, FAULT_TIMEOUT);
    if (now < c->next_check) return;
    if (!dialog_keep_going()) {
        // The user stopped the work, not this guest alone: the inference
        // that called it stops too.
        stop_run();
        fail(c, FAULT_USER);
    }
    c->next_check = Clock::now() + std::chrono::milliseconds(GUEST_CHECK_MS);
}

int until_check(const Conversation* c) {
    const Clock::time_point next = std::min(c->next_check, c->deadline);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    int ms = left.count() < 0 ? 0 : int(left.count()) + 1;
    if (c->link->process.errors >= 0) ms = std::min(ms, ERRORS_CHECK_MS);
    return ms;
}

// The first handle a request names: the one its fault is told by.
uint32_t handle_of(const GuestRequest& request) {
    for (const GuestSlot& s : request.slots)
        if (s.tag == GUEST_SLOT_HANDLE) return s.size;
    return 0;
}

uint32_t length_field(const uint8_t* body, size_t size) {
    if (size < 4) return 0;
    return uint32_t(body[0]) | uint32_t(body[1]) << 8 | uint32_t(body[2]) << 16 |
           uint32_t(body[3]) << 24;
}

// Serves the whole frames that arrived, one at a time: the next is taken
// only once the reply to the one before has gone.
void take_frames(Conversation* c) {
    while (!failed(c) && !c->result_taken && !sending(c) &&
           c->incoming.size() >= GUEST_FRAME_HEADER) {
        const uint64_t at = c->link->received - c->incoming.size();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c->incoming.data());
        GuestFrameHeader header{};
        if (!guest_read_header(bytes, &header))
            return fail(c, FAULT_MALFORMED, at, uint32_t(bytes[4] | bytes[5] << 8));
        const size_t whole = GUEST_FRAME_HEADER + header.length;
        if (c->incoming.size() < whole) return;
        const uint8_t* body = bytes + GUEST_FRAME_HEADER;
        size_t bad_at = 0;
        if (header.kind == FRAME_REQUEST) {
            GuestRequest request;
            if (!guest_decode_request(body, header.length, &request, &bad_at))
                return fail(c, FAULT_MALFORMED, at + GUEST_FRAME_HEADER + bad_at, header.kind);
            c->incoming.erase(0, whole);
            GuestReply reply;
            bool bad_handle = false;
            guest_serve(request, &reply, &bad_handle);
            if (bad_handle) return fail(c, FAULT_HANDLE, at, handle_of(request));
            c->outgoing.clear();
            c->sent = 0;
            guest_encode_reply(reply, &c->outgoing);
            c->busy_until = Clock::now() + GUEST_BUSY_WAIT;
        } else if (header.kind == FRAME_RESULT || header.kind == FRAME_STAY) {
            const uint32_t length = length_field(body, header.length);
            if (length > GUEST_RESULT_MAX && length <= header.length - 4)
                return fail(c, FAULT_TOO_LONG, at, length);
            if (!guest_decode_result(body, header.length, &c->result, &bad_at))
                return fail(c, FAULT_MALFORMED, at + GUEST_FRAME_HEADER + bad_at, header.kind);
            c->result_taken = true;
            c->stays = header.kind == FRAME_STAY;
            // A staying guest waits for its next call: nothing may follow.
            if (c->stays && c->incoming.size() > whole)
                return fail(c, FAULT_MALFORMED, at + whole, header.kind);
            c->incoming.clear();
        } else {
            return fail(c, FAULT_MALFORMED, at + 4, header.kind);
        }
    }
}

void send_some(Conversation* c) {
    const long n = guest_channel_write(&c->link->process, c->outgoing.data() + c->sent,
                                       c->outgoing.size() - c->sent);
    if (n < 0) return fail(c, FAULT_CHANNEL);
    c->sent += size_t(n);
    if (!sending(c)) {
        c->outgoing.clear();
        c->sent = 0;
        take_frames(c);
    }
}

void read_some(Conversation* c) {
    char chunk[READ_CHUNK];
    bool broken = false;
    const long n = guest_channel_read(&c->link->process, chunk, sizeof chunk, &broken);
    if (n == 0) {
        c->at_end = true;
    } else if (n < 0) {
        if (broken) c->at_end = true;
    } else if (!c->result_taken) {
        c->link->received += uint64_t(n);
        c->incoming.append(chunk, size_t(n));
        take_frames(c);
    }
    // What a guest sends after its result is not read.
}

// Runs the conversation until the channel ends, the run fails, or a staying
// guest has answered. After a reply the next request is looked for a moment
// without sleeping: a guest asks again within microseconds, and waking a
// process that slept on another processor costs far more than that.
void converse(Conversation* c) {
    c->next_check = Clock::now() + std::chrono::milliseconds(GUEST_CHECK_MS);
    // A staying guest answers its next call at once; a new one takes a
    // while to start.
    if (c->link->received > 0) c->busy_until = Clock::now() + GUEST_BUSY_WAIT;
    GuestProcess* process = &c->link->process;
    // The channel takes a start frame at once as a rule: no wait first.
    send_some(c);
    while (!failed(c) && !c->at_end && !c->stays) {
        const bool writing = sending(c);
        const bool busy = Clock::now() < c->busy_until;
        const int ready = guest_channel_wait(process, !writing, writing, busy ? 0 : until_check(c));
        if (ready & CHANNEL_ERRORS) pass_errors(c->link, false);
        if (ready & CHANNEL_WRITABLE) send_some(c);
        if (!failed(c) && (ready & CHANNEL_READABLE)) read_some(c);
        // A guest that ended while something it started holds the channel.
        if (!(ready & ~CHANNEL_ERRORS) && !busy && guest_process_ended(process)) {
            if (guest_channel_wait(process, !writing, false, 0) & CHANNEL_READABLE) read_some(c);
            c->at_end = true;
        }
        if (!failed(c)) check_user(c);
    }
    // A frame begun but never finished, or no result at all.
    if (!failed(c) && !c->incoming.empty())
        fail(c, FAULT_CUT, c->link->received - c->incoming.size());
    if (!failed(c) && !c->result_taken) c->fault = FAULT_NO_RESULT;
}

// Waits until the guest has ended: at once after its result, as a rule.
void wait_for_end(Conversation* c) {
    GuestProcess* process = &c->link->process;
    while (!c->stop && !guest_process_wait(process, until_check(c))) {
        pass_errors(c->link, false);
        check_user(c);
    }
    if (c->stop) guest_process_stop(process, GUEST_STOP_GRACE_MS);
    pass_errors(c->link, true);
    guest_errors_close(process);
}

// Ends a guest whose call is over: its channel closed (a staying guest's
// loop then ends), it is waited for, or stopped when the call failed.
void end_link(Conversation* c) {
    guest_channel_close(&c->link->process);
    wait_for_end(c);
}

void forget_staying(const GuestLink* link) {
    runs.staying.erase(
        std::remove_if(runs.staying.begin(), runs.staying.end(),
                       [link](const std::unique_ptr<GuestLink>& s) { return s.get() == link; }),
        runs.staying.end());
}

// The staying guest of the program, free to take a call; one that ended
// meanwhile is forgotten (the call then starts the program anew).
GuestLink* staying_link(const std::string& path) {
    for (const auto& s : runs.staying) {
        if (s->path != path || s->busy || s->closing) continue;
        if (!guest_process_ended(&s->process)) return s.get();
        Conversation c(s.get());
        end_link(&c);
        forget_staying(s.get());
        return nullptr;
    }
    return nullptr;
}

// The program of a staying guest that the name called.
bool staying_path(const std::string& name, std::string* path) {
    for (const auto& s : runs.staying)
        if (s->name == name && !s->busy && !s->closing) {
            *path = s->path;
            return true;
        }
    return false;
}

bool has_staying(const std::string& path) {
    return std::any_of(runs.staying.begin(), runs.staying.end(),
                       [&](const std::unique_ptr<GuestLink>& s) { return s->path == path; });
}

std::string fault_text(const Conversation& c) {
    const GuestProcess& p = c.link->process;
    switch (c.fault) {
    case FAULT_NO_RESULT:
        if (p.signal) return msg(Msg::guest_signal, p.signal, std::string(strsignal(p.signal)));
        return msg(Msg::guest_exit_status, p.status);
    case FAULT_CUT:
        return msg(Msg::guest_ended_mid_frame, unsigned(c.fault_at));
    case FAULT_MALFORMED:
        return msg(Msg::guest_malformed_frame, unsigned(c.fault_number), unsigned(c.fault_at));
    case FAULT_TOO_LONG:
        return msg(Msg::guest_result_too_long, unsigned(c.fault_number));
    case FAULT_HANDLE:
        return msg(Msg::guest_unknown_handle, unsigned(c.fault_number));
    case FAULT_USER:
        return msg(Msg::guest_stopped_by_user);
    case FAULT_TIMEOUT:
        return msg(Msg::guest_timed_out, guest_settings.timeout_ms / 1000.0);
    case FAULT_CHANNEL:
        return msg(Msg::guest_channel_failed);
    default:
        return std::string();
    }
}

// The directories the search path names, for the reason of a program not
// found.
std::string searched_directories() {
    std::string list;
    std::string prefix;
    for (int k = 1; search_directory(k, &prefix); ++k) {
        if (!list.empty()) list += ", ";
        list += prefix.empty() ? std::string("./") : prefix;
    }
    return list;
}

bool runnable(const std::string& path) {
    return program_file(path);
}

bool regular_file(const std::string& path) {
    return file_exists(path);
}

// Why no program was found: a file that may not be run, or none at all.
std::string not_found_reason(const std::string& name) {
    std::string path;
    for (const std::string& candidate : named_file_candidates(name))
        if (guest_name_valid(candidate) && find_file_named(candidate, regular_file, &path))
            return msg(Msg::guest_not_executable, path);
    return msg(Msg::guest_not_on_path, searched_directories());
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

void end_staying_at_exit() {
    guests_end_staying();
}

// Serves one call on the link: the start frame, the requests, the result.
// Gives the conversation's outcome; the link is ended unless it stays (only
// a link of the staying list can: a nested call's own process ends).
void call_on(GuestLink* link, const std::string& start, bool listed, Conversation* c) {
    c->outgoing = start;
    c->deadline = guest_settings.timeout_ms > 0
                      ? Clock::now() + std::chrono::milliseconds(guest_settings.timeout_ms)
                      : Clock::time_point::max();
    link->busy = true;
    converse(c);
    link->busy = false;
    // A staying guest that misbehaves, or that sent its last result, ends;
    // the next call starts the program anew.
    const bool keeps = !failed(c) && c->stays && !link->closing && listed;
    if (!keeps) {
        end_link(c);
        // The reason reads the ended process, which the list may own.
        if (failed(c)) c->reason = fault_text(*c);
        if (listed) forget_staying(link);
        c->link = nullptr;
    }
}

} // namespace

GuestRun* guest_current() {
    return runs.current;
}

const GuestHooks NO_GUEST_HOOKS = {};

bool guest_records_busy() {
    const Seam<GuestHooks>& seam = services().guest_hooks;
    const GuestHooks* hooks = services_need(seam, "guest_hooks");
    return hooks && hooks->records_busy && hooks->records_busy(seam.context);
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
               const GuestWindowView* window, std::string* result, GuestFailure* failure) {
    GuestFailure ignored;
    if (!failure) failure = &ignored;
    *failure = GuestFailure{};
    result->clear();
    if (names_equal(name.c_str(), RUN_GUEST_NAME)) {
        if (run_command_line(arguments, result)) return true;
        failure->reason = msg(Msg::guest_not_started);
        return false;
    }
    // A stopped inference starts no more programs.
    if (current_run && current_run->aborted) {
        failure->reason = msg(Msg::guest_run_stopped);
        return false;
    }
    if (!guest_name_valid(name)) {
        failure->reason = msg(Msg::guest_not_plain_name, name);
        return false;
    }
    GuestRun run;
    run.name = name;
    // A program that stays is not looked for again: the search path is
    // the knowledge base's, and closing that ends the staying guests.
    std::vector<std::string> refused;
    const bool found =
        staying_path(name, &run.path) || find_guest_program(name, &run.path, &refused);
    for (const std::string& r : refused)
        conclusion_message(msg(Msg::synonym_not_plain_name, r, name));
    if (!found) {
        failure->reason = not_found_reason(name);
        return false;
    }
    if (!stack_has_room(GUEST_STACK_RESERVE)) {
        failure->reason = msg(Msg::guest_stack_low);
        return false;
    }
    run.arguments.assign(arguments.begin(),
                         arguments.begin() +
                             long(std::min<size_t>(arguments.size(), GUEST_ARGS_MAX)));
    const Seam<GuestHooks>& seam = services().guest_hooks;
    const GuestHooks* hooks = services_need(seam, "guest_hooks");
    if (window)
        run.window = *window;
    else if (hooks && hooks->window_for)
        hooks->window_for(seam.context, name, &run.window);

    GuestStart start;
    start.arguments = run.arguments;
    start.window = run.window;
    std::string frame;
    guest_encode_start(start, &frame);
    if (frame.size() > GUEST_FRAME_HEADER + GUEST_BODY_MAX) {
        failure->reason = msg(Msg::guest_not_started);
        return false;
    }
    // A new process goes on the staying list for as long as its call runs
    // and after, if it stays; a call while the program serves another (a
    // nested call of the same function) gets a process of its own.
    GuestLink* link = staying_link(run.path);
    std::unique_ptr<GuestLink> own;
    bool listed = link != nullptr;
    if (!link) {
        own = std::make_unique<GuestLink>();
        own->name = name;
        own->path = run.path;
        if (!guest_process_start(run.path, guest_log_path(), errors_apart(), &own->process)) {
            failure->reason = msg(Msg::guest_not_started);
            return false;
        }
        link = own.get();
        if (!has_staying(run.path)) {
            runs.staying.push_back(std::move(own));
            listed = true;
            static const bool registered = cleanup_register(end_staying_at_exit, false);
            (void)registered;
        }
    }
    failure->started = true;

    run.outer = runs.current;
    runs.current = &run;
    Conversation c(link);
    call_on(link, frame, listed, &c);
    runs.current = run.outer;
    if (hooks && hooks->after_run) hooks->after_run(seam.context, &run);
    if (failed(&c)) {
        failure->reason = c.reason;
        return false;
    }
    *result = c.result;
    return true;
}

void guests_end_staying() {
    for (const auto& s : runs.staying)
        s->closing = true;
    // A guest serving a call ends once the call is done.
    std::vector<std::unique_ptr<GuestLink>> idle;
    for (auto& s : runs.staying)
        if (!s->busy) idle.push_back(std::move(s));
    runs.staying.erase(std::remove(runs.staying.begin(), runs.staying.end(), nullptr),
                       runs.staying.end());
    for (const auto& s : idle) {
        Conversation c(s.get());
        c.deadline = Clock::now() + std::chrono::milliseconds(GUEST_STOP_GRACE_MS);
        c.next_check = Clock::time_point::max();
        guest_channel_close(&s->process);
        // It ends by itself once it sees the channel's end; else it is stopped.
        while (!c.stop && !guest_process_wait(&s->process, until_check(&c))) {
            pass_errors(s.get(), false);
            if (Clock::now() >= c.deadline) c.stop = true;
        }
        if (c.stop) guest_process_stop(&s->process, GUEST_STOP_GRACE_MS);
        pass_errors(s.get(), true);
        guest_errors_close(&s->process);
    }
}

int guests_staying_count() {
    return int(runs.staying.size());
}

const KbClosing GUESTS_END_STAYING = {.close = [](void*) { guests_end_staying(); }};
