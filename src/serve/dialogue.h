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
    EVENT_WAITS = 1, // a question: the process waits for its answer
    EVENT_REPLY = 2, // the reply to a request (an explanation, information, an error)
    EVENT_ENDS = 3,  // the consultation is over
};

// Takes one event of the process into the session.
EventKind dialogue_take_event(Session* s, const nlohmann::json& event);
// Whether the request has a reply of its own before the question is put
// again (Why?, How?, Why not?, Info); an answer has none unless refused.
bool dialogue_expects_reply(const nlohmann::json& request);
// Whether the reply says the request was refused.
bool dialogue_refused(const nlohmann::json& reply);

// The requests, from what a client sent: an answer to the question of that
// id (a value, rows, or unknown), Why? and Info on it, How? and Why not? on
// an attribute ("OBJECT|ATTRIBUTE").
nlohmann::json dialogue_answer(long question, const nlohmann::json& answer);
nlohmann::json dialogue_why(long question);
nlohmann::json dialogue_info(long question);
nlohmann::json dialogue_how(long question, const std::string& attribute);
nlohmann::json dialogue_why_not(long question, const std::string& attribute);
