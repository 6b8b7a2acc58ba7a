#include "serve/api.h"

#include "core/msg.h"
#include "serve/dialogue.h"

using nlohmann::json;

namespace {

const char* const JSON_TYPE = "application/json";

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void reply(httplib::Response* res, int status, const json& body) {
    res->status = status;
    res->set_content(dumped(body), JSON_TYPE);
}

// What a client sees of a session: the question it waits on, what the
// consultation concluded so far, and whether it is over.
json state_of(const Session& s, const ServeSettings& settings) {
    json state = {
        {"session", s.id},
        {"kb", s.base->name},
        {"finished", s.finished},
        {"question", s.question.is_null() ? json() : s.question},
        {"conclusions", s.conclusions},
        {"goals", s.goals},
        {"answers_left", settings.max_answers > s.answers ? settings.max_answers - s.answers : 0}};
    if (!s.failure.empty()) state["failure"] = s.failure;
    return state;
}

// The request's body as a JSON object; false (with the reply made) when it
// is not one.
bool body_object(const httplib::Request& req, httplib::Response* res, json* body) {
    *body = json::parse(req.body, nullptr, false);
    if (body->is_discarded() || !body->is_object()) {
        error_reply(res, HTTP_BAD_REQUEST, msg(Msg::serve_body_not_object));
        return false;
    }
    return true;
}

// The session the path names, held for this request; null (with the reply
// made) when there is none, or it is busy with another request.
struct Held {
    std::shared_ptr<Session> session;
    std::unique_lock<std::mutex> hold;
};

bool hold_session(ServeState* state, const httplib::Request& req, httplib::Response* res,
                  Held* held) {
    held->session = table_find(&state->sessions, req.matches[1]);
    if (!held->session) {
        error_reply(res, HTTP_NOT_FOUND, msg(Msg::serve_no_consultation));
        return false;
    }
    held->hold = std::unique_lock<std::mutex>(held->session->lock, std::try_to_lock);
    if (!held->hold.owns_lock()) {
        error_reply(res, HTTP_CONFLICT, msg(Msg::serve_busy));
        return false;
    }
    return true;
}

// The id of the question the request is about, which must be the one put
// now; false (with the reply made) when it is not.
bool current_question(const Session& s, const json& body, httplib::Response* res, long* id) {
    const auto q = body.find("question");
    if (q == body.end() || !q->is_number_integer()) {
        error_reply(res, HTTP_BAD_REQUEST, msg(Msg::serve_no_question));
        return false;
    }
    *id = q->get<long>();
    if (s.question.is_null() || s.question.value("id", -1L) != *id) {
        error_reply(res, HTTP_CONFLICT, msg(Msg::serve_wrong_question, int(*id)));
        return false;
    }
    return true;
}

// The answer's values must be short enough: a value a line long is an
// answer, one of megabytes is not.
bool answer_fits(const json& body, size_t limit) {
    const auto fits = [limit](const json& v) {
        return !v.is_string() || v.get_ref<const std::string&>().size() <= limit;
    };
    if (body.contains("value") && !fits(body["value"])) return false;
    if (body.contains("rows") && body["rows"].is_array())
        for (const json& row : body["rows"])
            if (row.is_object() && row.contains("value") && !fits(row["value"])) return false;
    return true;
}

void session_failed(httplib::Response* res, const Session& s) {
    error_reply(res, HTTP_UNAVAILABLE,
                s.failure.empty() ? msg(Msg::serve_consultation_failed) : s.failure);
}

void start_session(ServeState* state, const httplib::Request& req, httplib::Response* res) {
    json body;
    if (!body_object(req, res, &body)) return;
    const ServedBase* base = nullptr;
    const std::string name = body.value("kb", std::string());
    for (const ServedBase& b : state->settings->bases)
        if (b.name == name) base = &b;
    if (!base) {
        error_reply(res, HTTP_NOT_FOUND, msg(Msg::serve_kb_unknown, name));
        return;
    }
    auto s = std::make_shared<Session>();
    s->base = base;
    s->used = SessionClock::now();
    // Held while it starts, so that no sweep takes it for idle meanwhile.
    std::unique_lock<std::mutex> hold(s->lock);
    if (!table_add(&state->sessions, state->settings->max_sessions, s)) {
        res->set_header("Retry-After", "60");
        error_reply(res, HTTP_UNAVAILABLE,
                    msg(Msg::serve_consultations_full, int(state->settings->max_sessions)));
        return;
    }
    if (!session_start(s.get(), *state->settings) || !s->failure.empty()) {
        hold.unlock();
        table_end(&state->sessions, s->id);
        error_reply(res, HTTP_UNAVAILABLE, msg(Msg::serve_consultation_failed));
        return;
    }
    reply(res, HTTP_CREATED, state_of(*s, *state->settings));
}

void get_session(ServeState* state, const httplib::Request& req, httplib::Response* res) {
    Held held;
    if (!hold_session(state, req, res, &held)) return;
    reply(res, HTTP_OK, state_of(*held.session, *state->settings));
}

// Sends the request to the session's process and replies with the session
// (and, when `explained`, the process's reply beside it), or with why the
// request failed.
void send_request(ServeState* state, Session& s, const json& request, bool explained,
                  httplib::Response* res) {
    json answer_of_process;
    switch (session_send(&s, request, state->settings->reply_seconds, &answer_of_process)) {
    case SESSION_OK:
        if (explained)
            reply(res, HTTP_OK,
                  {{"explanation", answer_of_process}, {"session", state_of(s, *state->settings)}});
        else
            reply(res, HTTP_OK, state_of(s, *state->settings));
        return;
    case SESSION_REFUSED:
        error_reply(res, HTTP_BAD_REQUEST,
                    answer_of_process.value("text", msg(Msg::serve_request_refused)));
        return;
    case SESSION_GONE:
        session_failed(res, s);
        return;
    }
}

// The body of a request to a session, and the session held for it; false
// (with the reply made) when either cannot be had.
bool take_request(ServeState* state, const httplib::Request& req, httplib::Response* res,
                  json* body, Held* held) {
    return body_object(req, res, body) && hold_session(state, req, res, held);
}

// As take_request, for a request about the question put now.
bool take_question(ServeState* state, const httplib::Request& req, httplib::Response* res,
                   json* body, Held* held, long* question) {
    return take_request(state, req, res, body, held) &&
           current_question(*held->session, *body, res, question);
}

void answer(ServeState* state, const httplib::Request& req, httplib::Response* res) {
    json body;
    Held held;
    long question = 0;
    if (!take_question(state, req, res, &body, &held, &question)) return;
    Session& s = *held.session;
    if (s.answers >= state->settings->max_answers) {
        error_reply(res, HTTP_TOO_MANY,
                    msg(Msg::serve_answers_full, int(state->settings->max_answers)));
        return;
    }
    if (!answer_fits(body, state->settings->max_answer_length)) {
        error_reply(res, HTTP_TOO_LARGE,
                    msg(Msg::serve_answer_too_long, int(state->settings->max_answer_length)));
        return;
    }
    ++s.answers;
    send_request(state, s, dialogue_answer(question, body), false, res);
}

// The object and the attribute a How? or Why not? names: "object" and
// "attribute", or "attribute" as OBJECT|ATTRIBUTE.
bool named_attribute(const json& body, size_t limit, std::string* object, std::string* attribute) {
    *object = body.value("object", std::string());
    *attribute = body.value("attribute", std::string());
    if (object->empty()) {
        const size_t bar = attribute->find('|');
        if (bar == std::string::npos) return false;
        *object = attribute->substr(0, bar);
        *attribute = attribute->substr(bar + 1);
    }
    return !object->empty() && object->size() + attribute->size() <= limit;
}

// Why? and Info: a reply of their own, the question put again after it.
void about_question(ServeState* state, const httplib::Request& req, httplib::Response* res,
                    bool why) {
    json body;
    Held held;
    long question = 0;
    if (!take_question(state, req, res, &body, &held, &question)) return;
    Session& s = *held.session;
    send_request(state, s, why ? dialogue_why(question) : dialogue_info(question), true, res);
}

// How? of an attribute's values, or Why not? of one without: while a
// question is put, and after the consultation while the session lasts.
void explain_attribute(ServeState* state, const httplib::Request& req, httplib::Response* res) {
    json body;
    Held held;
    if (!take_request(state, req, res, &body, &held)) return;
    Session& s = *held.session;
    std::string object, attribute;
    if (!named_attribute(body, state->settings->max_answer_length, &object, &attribute)) {
        error_reply(res, HTTP_BAD_REQUEST, msg(Msg::serve_attribute_needed));
        return;
    }
    const long question = s.question.is_null() ? 0 : s.question.value("id", 0L);
    send_request(state, s, dialogue_how(question, object, attribute), true, res);
}

void end_session(ServeState* state, const httplib::Request& req, httplib::Response* res) {
    if (!table_end(&state->sessions, req.matches[1])) {
        error_reply(res, HTTP_NOT_FOUND, msg(Msg::serve_no_consultation));
        return;
    }
    res->status = HTTP_NO_CONTENT;
}

void bases(ServeState* state, const httplib::Request&, httplib::Response* res) {
    json names = json::array();
    for (const ServedBase& b : state->settings->bases)
        names.push_back(b.name);
    const ServeSettings& s = *state->settings;
    reply(res, HTTP_OK,
          {{"knowledge_bases", names},
           {"limits",
            {{"sessions", s.max_sessions},
             {"body_bytes", s.max_body},
             {"answers", s.max_answers},
             {"answer_bytes", s.max_answer_length},
             {"idle_seconds", s.idle_seconds}}}});
}

} // namespace

void security_headers(httplib::Response* res) {
    // Only the server's own script and style run; nothing is framed or
    // fetched from elsewhere, and no answer is cached on the way.
    res->set_header("Content-Security-Policy",
                    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                    "connect-src 'self'; base-uri 'none'; form-action 'none'; "
                    "frame-ancestors 'none'");
    res->set_header("X-Content-Type-Options", "nosniff");
    res->set_header("Referrer-Policy", "no-referrer");
    res->set_header("Cache-Control", "no-store");
}

void error_reply(httplib::Response* res, int status, const std::string& message) {
    reply(res, status, {{"error", {{"status", status}, {"message", message}}}});
}

void api_install(httplib::Server* server, ServeState* state) {
    using Handler = void (*)(ServeState*, const httplib::Request&, httplib::Response*);
    const auto route = [state](Handler h) {
        return [state, h](const httplib::Request& req, httplib::Response& res) {
            h(state, req, &res);
        };
    };
    const std::string id = "/api/sessions/([0-9a-f]{32})";
    server->Get("/api", route(bases));
    server->Post("/api/sessions", route(start_session));
    server->Get(id, route(get_session));
    server->Delete(id, route(end_session));
    server->Post(id + "/answer", route(answer));
    server->Post(id + "/why", [state](const httplib::Request& req, httplib::Response& res) {
        about_question(state, req, &res, true);
    });
    server->Post(id + "/info", [state](const httplib::Request& req, httplib::Response& res) {
        about_question(state, req, &res, false);
    });
    // Why not? is How? of an attribute without values: one request serves both.
    server->Post(id + "/how", route(explain_attribute));
    server->Post(id + "/whynot", route(explain_attribute));
}
