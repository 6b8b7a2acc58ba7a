// A session: one consultation in a process of its own, driven through the
// JSON dialogue of the non-interactive mode over a pair of pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "serve/settings.h"

using SessionClock = std::chrono::steady_clock;

struct Session {
    std::string id; // 128 random bits, in hex
    const ServedBase* base = nullptr;
    pid_t pid = -1;
    int to = -1, from = -1; // its standard input and output
    std::string unread;     // bytes of its output not yet a whole line
    std::mutex lock;        // one request at a time
    SessionClock::time_point used;
    size_t answers = 0;
    // What the consultation has said so far: the question it waits on (null
    // when none), its conclusion lines, its goal report, whether it ended.
    nlohmann::json question;
    std::vector<std::string> conclusions;
    nlohmann::json goals = nlohmann::json::array();
    bool finished = false;
    std::string failure; // why the process ended early, when it did
};

enum SessionOutcome : int {
    SESSION_OK = 0,
    SESSION_REFUSED = 1, // the consultation refused the request (error event)
    SESSION_GONE = 2,    // the process ended, or did not reply in time
};

// Starts the consultation's process and reads up to its first question (or
// its end). False when the process could not be started.
bool session_start(Session* s, const ServeSettings& settings);
// Sends one request line of the dialogue and reads the events up to the
// next question, the end, or the reply to the request: the reply (an
// explanation, an error) is given in *reply.
SessionOutcome session_send(Session* s, const nlohmann::json& request, int reply_seconds,
                            nlohmann::json* reply);
// Ends the process (its input closed, then SIGTERM, then SIGKILL) and
// reaps it.
void session_stop(Session* s);
// A new session id from the system's random source; false when it gave none.
bool session_new_id(std::string* id);
