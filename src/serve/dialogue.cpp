/*
 * Translates between a session and the JSON its process speaks. Incoming events update the
 * session's question, conclusions, goals and finished flag, and the returned kind tells the
 * reading loop whether to continue, keep the event as the reply, or stop. The request builders
 * only shape objects; session_send writes them out as lines.
 */
#include "serve/dialogue.h"

using nlohmann::json;

std::vector<std::string> dialogue_arguments(const ServedBase& base, bool allow_guests) {
    std::vector<std::string> arguments = {"--batch", base.path};
    if (!allow_guests) arguments.push_back("--no-programs");
    // The goals, then How? and Why not? until the session closes the dialogue.
    for (const char* a : {"--dialog", "json", "--goals", "--requests"})
        arguments.push_back(a);
    return arguments;
}

EventKind dialogue_take_event(Session* s, const json& event) {
    const std::string type = event.value("type", std::string());
    if (type == "question") {
        s->question = event;
        return EVENT_WAITS;
    }
    if (type == "ready") {
        // Finished here means the consultation is over, though the process still takes requests.
        s->question = json();
        s->finished = true;
        return EVENT_WAITS;
    }
    if (type == "conclusion") {
        s->conclusions.push_back(event.value("text", std::string()));
        return EVENT_NOTED;
    }
    if (type == "goal_report") {
        s->goals = event.value("goals", json::array());
        return EVENT_NOTED;
    }
    if (type == "end") {
        s->question = json();
        s->finished = true;
        return EVENT_ENDS;
    }
    // The session stays unchanged, and reading goes on to the next waiting or ending event.
    if (type == "explanation" || type == "why" || type == "info" || type == "error")
        return EVENT_REPLY;
    return EVENT_NOTED;
}

bool dialogue_refused(const json& reply) {
    // A null reply, left when no reply event came, counts as not refused; value() would throw on
    // it.
    return reply.is_object() && reply.value("type", std::string()) == "error";
}

json dialogue_answer(long question, const json& answer) {
    json request = {{"id", question}};
    // Copying just these keys keeps a client from overriding "id" or adding "request".
    for (const char* key : {"value", "relation", "certainty", "rows", "unknown"})
        if (answer.contains(key)) request[key] = answer[key];
    return request;
}

json dialogue_why(long question) {
    return {{"id", question}, {"request", "why"}};
}

json dialogue_info(long question) {
    return {{"id", question}, {"request", "info"}};
}

json dialogue_how(long question, const std::string& object, const std::string& attribute) {
    json request = {{"request", "how"}, {"object", object}, {"attribute", attribute}};
    // Id 0 is left out; 7 adds "id": 7.
    if (question) request["id"] = question;
    return request;
}
