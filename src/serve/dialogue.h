// What the server says to a session's process and takes from it: the JSON
// dialogue of the non-interactive mode (docs/json.md), in one place.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "serve/session.h"

// The arguments a session's process runs with (after the program).
std::vector<std::string> dialogue_arguments(const ServedBase& base, bool allow_guests);

enum EventKind : int {
    EVENT_NOTED = 0, // kept (a conclusion line, the goal report, a message)
    EVENT_WAITS = 1, // the process waits: for a question's answer, or for requests once it is over
    EVENT_REPLY = 2, // the reply to a request (an explanation, Why?, Info, an error)
    EVENT_ENDS = 3,  // the process is ending
};

// Takes one event of the process into the session.
EventKind dialogue_take_event(Session* s, const nlohmann::json& event);
// Whether the reply says the request was refused.
bool dialogue_refused(const nlohmann::json& reply);

// The requests, from what a client sent: an answer to the question of that
// id (a value, rows, or unknown), Why? and Info on it, and How? (or Why
// not?, for an attribute without values) of an object's attribute, while
// a question is put (its id) or after the consultation (id 0).
nlohmann::json dialogue_answer(long question, const nlohmann::json& answer);
nlohmann::json dialogue_why(long question);
nlohmann::json dialogue_info(long question);
nlohmann::json dialogue_how(long question, const std::string& object, const std::string& attribute);
