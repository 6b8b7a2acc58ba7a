/*
 * Puts a consultation's questions to a driving program as JSON events and turns each line it sends
 * back into rows, unknown, cancel, a request or a refusal. dialog_answer emits the question, reads
 * a line and has it parsed into a Reply, whose kind decides what follows: bad lines and requests
 * are answered by an event and go round the loop again, the rest end it. dialog_read_line gives
 * the same parsing for a single line, without the loop. dialog_take_requests runs a loop of its
 * own for explanations, where no question is open and the id is 0.
 */
#include "batch/dialog.h"

#include <cmath>
#include <fstream>

#include "batch/answers.h"
#include "batch/json_events.h"
#include "core/line_file.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/explain.h"
#include "engine/run.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "platform/cp437.h"
#include "reports/why_report.h"

namespace {

using nlohmann::json;

// Only the getter and setter below touch this; the dialogue functions work the same whatever it
// holds.
bool on = false;

// The most of an information file an "info" event carries.
constexpr size_t INFO_TEXT_MAX = 64 * 1024;

// The kind starts as DIALOG_BAD and is set only once a line has been accepted, so an early return
// can't pass for an answer. The parsed line is kept because a How? request reads further fields
// from it.
struct Reply {
    DialogLine kind = DIALOG_BAD;
    std::string problem, text; // of a bad line
    std::vector<AnswerRow> rows;
    std::string request;
    json line;
};

// A field that is true: present and the JSON true; anything else is not.
bool is_true(const json& j, const char* key) {
    const auto at = j.find(key);
    return at != j.end() && at->is_boolean() && at->get<bool>();
}

// A field's text: a string as it stands, any other value as JSON writes it.
std::string text_of(const json& j, const char* key) {
    const auto at = j.find(key);
    if (at == j.end()) return "";
    // Thus 5 and "5" both come out as the text 5. A missing field gives empty text, which callers
    // can't tell from an empty string.
    return at->is_string() ? at->get<std::string>() : at->dump();
}

Reply bad(const char* problem, const std::string& text) {
    Reply r;
    r.problem = problem;
    r.text = text;
    return r;
}

// One row of an answer: value, and optionally relation and certainty.
bool read_row(const json& j, const Attribute* a, AnswerRow* row, Reply* fault) {
    // The row is filled as the fields are checked, so after a false return it may be half set and
    // only *fault counts.
    if (!j.is_object()) {
        *fault = bad("not_an_object", msg(2142));
        return false;
    }
    const auto value = j.find("value");
    std::string text;
    // A value of true, null, an array or an object leaves the text empty, and the blank test below
    // refuses it together with strings of spaces.
    if (value != j.end() && (value->is_number() || value->is_string())) text = text_of(j, "value");
    if (text.find_first_not_of(' ') == std::string::npos) {
        *fault = bad("bad_value", msg(2147));
        return false;
    }
    if (!json_text_in(text, &row->value)) {
        *fault = bad("value_refused", msg(2151));
        return false;
    }
    row->relation = REL_IS;
    if (j.contains("relation")) {
        const std::string name = text_of(j, "relation");
        int code = -1;
        // The relation codes from REL_EQ to REL_IS_NOT are tried in turn. The name must equal the
        // keyword exactly, and -1 remains when none does.
        for (int c = REL_EQ; c <= REL_IS_NOT; ++c)
            if (name == keyword_name(Relations, c)) code = c;
        if (code < 0) {
            *fault = bad("bad_relation", msg(2145, json_text(name)));
            return false;
        }
        row->relation = uint16_t(code);
    }
    row->certainty = 1.0;
    if (j.contains("certainty")) {
        const json& c = j["certainty"];
        // The type is tested first because get<double>() throws on a string. Both ends are
        // allowed: 0, 0.8 and 1 pass, 80 is refused, and a row without the field has 1.0.
        if (!c.is_number() || !std::isfinite(c.get<double>()) || c.get<double>() < 0 ||
            c.get<double>() > 1) {
            *fault = bad("bad_certainty", msg(2146));
            return false;
        }
        row->certainty = c.get<double>();
    }
    // Once the fields are sound in themselves, the whole row is tried against the attribute; an
    // empty text means it is accepted.
    const std::string why = answer_refusal(a, *row, "dialog", input_line_number());
    if (!why.empty()) {
        *fault = bad("value_refused", why);
        return false;
    }
    return true;
}

Reply read_reply(const std::string& line, const Attribute* a, int id) {
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception.
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) return bad("not_json", msg(2141));
    if (!j.is_object()) return bad("not_an_object", msg(2142));
    // The id must be a JSON integer: for question 3, "3" and 3.0 are refused as well as 2. A late
    // answer to an earlier question therefore can't be taken for this one.
    if (!j.contains("id") || !j["id"].is_number_integer() || j["id"].get<long long>() != id)
        return bad("wrong_id", msg(2143, id));
    Reply r;
    r.line = j;
    // The order of these tests settles lines that say several things: with "cancel": true and a
    // value, the line cancels. With "cancel": false it goes on to the next test.
    if (is_true(j, "cancel")) {
        r.kind = DIALOG_CANCEL;
    } else if (is_true(j, "unknown")) {
        r.kind = DIALOG_UNKNOWN;
    } else if (j.contains("request")) {
        r.request = text_of(j, "request");
        if (r.request != "why" && r.request != "how" && r.request != "info")
            return bad("bad_request", msg(2149, json_text(r.request)));
        r.kind = DIALOG_REQUEST;
    } else if (j.contains("rows")) {
        // An empty array is refused here, so DIALOG_ROWS comes with at least one row.
        if (!j["rows"].is_array() || j["rows"].empty()) return bad("no_answer", msg(2144));
        for (const json& row : j["rows"]) {
            AnswerRow ar{};
            // A fault replaces the whole reply, including rows already read, so one bad row
            // refuses the entire answer.
            if (!read_row(row, a, &ar, &r)) return r;
            r.rows.push_back(ar);
        }
        r.kind = DIALOG_ROWS;
    } else if (j.contains("value")) {
        AnswerRow ar{};
        // Here the line itself serves as the row: {"id": 4, "value": "red", "certainty": 0.7} has
        // its relation and certainty read by the same checks.
        if (!read_row(j, a, &ar, &r)) return r;
        r.rows.push_back(ar);
        r.kind = DIALOG_ROWS;
    } else {
        return bad("no_answer", msg(2144));
    }
    return r;
}

// Every field is read through checked accessors; should one still throw,
// the line is refused like any other that is no answer.
Reply checked_reply(const std::string& line, const Attribute* a, int id) {
    try {
        return read_reply(line, a, id);
    } catch (const nlohmann::json::exception&) {
        return bad("no_answer", msg(2144));
    }
}

// Id 0: no question is put (the requests after the actions).
void error_event(int id, const std::string& problem, const std::string& text) {
    json e = {{"type", "error"}, {"problem", problem}, {"text", json_text(text)}};
    if (id) e["id"] = id;
    json_emit(e);
}

// Why?: what inference works on, outermost first, and the listing's lines.
void why_event(const List* in_progress, int id) {
    json entries = json::array();
    for (const ListNode* n = list_first(in_progress); n; n = n->next) {
        // The tag tells what type the node's item has, so each case must ask node_item for the
        // matching one.
        switch (n->tag) {
        case PROGRESS_GOAL: {
            json e = json_place(node_item<const Goal>(n)->goal_attribute);
            e["kind"] = "goal";
            entries.push_back(e);
            break;
        }
        case PROGRESS_RULE:
            entries.push_back({{"kind", "rule"}, {"rule", node_item<const Rule>(n)->label}});
            break;
        case PROGRESS_EXPRESSION:
            entries.push_back({{"kind", "expression"},
                               {"text", json_text(render_expression(node_item<const List>(n)))}});
            break;
        default:
            break;
        }
    }
    json lines = json::array();
    std::string path;
    // When the listing can't be made, lines stays empty and the event still goes out with its
    // entries.
    if (make_why_file(in_progress, &path) == REPORT_WRITTEN) {
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);)
            lines.push_back(json_text(!l.empty() && l[0] == LINE_MARKER ? l.substr(1) : l));
        // Closed before it is removed, since some platforms won't delete an open file.
        in.close();
        std::remove(path.c_str());
    }
    json_emit({{"type", "why"}, {"id", id}, {"entries", entries}, {"lines", lines}});
}

// Info: the attribute's information file, its text when it can be read.
void info_event(const Attribute* a, int id) {
    const std::string name = property_text(a, PROP_INFO_TEXT);
    json e = json_place(a);
    e["type"] = "info";
    e["id"] = id;
    e["file"] = json_text(name);
    // Stays null when no file is named or it can't be opened, which the program can tell from the
    // empty text of an empty file.
    e["text"] = nullptr;
    // The search works on a copy, so the event names the file as the attribute's property gives
    // it.
    std::string path = name;
    if (FILE* f = name.empty() ? nullptr : open_on_search_path_or_synonyms(&path, "r")) {
        std::string text(INFO_TEXT_MAX, '\0');
        // Cut to the bytes really read; a longer file gives its first 65536.
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
        std::string converted;
        // A file in UTF-8 stays so; any other is taken as code page 437.
        e["text"] = utf8_text_to_cp437(text, converted) ? text : json_text(text);
    }
    json_emit(e);
}

// How?: the attribute the request names, explained (Why not? when it has
// no value, or when the request says "why_not": true).
void how_event(const json& line, int id) {
    const std::string object = text_of(line, "object"), attribute = text_of(line, "attribute");
    std::string o, at;
    // The object is required, while the attribute may be left out: PUMP and STATE give PUMP|STATE,
    // PUMP alone stays PUMP.
    if (object.empty() || !json_text_in(object, &o) || !json_text_in(attribute, &at)) {
        error_event(id, "bad_request", msg(2150));
        return;
    }
    const std::string name = at.empty() ? o : o + "|" + at;
    const Attribute* a = attribute_find_by_reference(name.c_str());
    if (!a) {
        error_event(id, "bad_request", msg(2035, name));
        return;
    }
    json e = json_place(a);
    e["type"] = "explanation";
    if (id) e["id"] = id;
    const bool why_not = is_true(line, "why_not");
    e["tree"] = json_explanation(why_not ? explain_why_not(a) : explain_attribute(a));
    json_emit(e);
}

} // namespace

bool dialog_json() {
    return on;
}

void dialog_json_set(bool value) {
    on = value;
}

DialogLine dialog_read_line(const std::string& line, const Attribute* a, int id,
                            std::vector<AnswerRow>* rows, std::string* problem,
                            std::string* request) {
    // The three outputs are overwritten whatever the line holds, so nothing of an earlier call
    // remains in them.
    const Reply r = checked_reply(line, a, id);
    *rows = r.rows;
    *problem = r.problem.empty() ? "" : r.problem + ": " + r.text;
    *request = r.request;
    return r.kind;
}

int dialog_answer(const Attribute* a, const List* in_progress, int id,
                  std::vector<AnswerRow>* rows) {
    for (;;) {
        // Inside the loop, so the question is put again, with the same id, after every refused
        // line or answered request.
        json_emit(json_question(a, id));
        std::string line;
        switch (input_line_read(&line, DIALOG_LINE_MAX, true)) {
        case INPUT_END:
            json_answer(a, "default", true, {}, id);
            return ASK_UNKNOWN;
        case INPUT_INTERRUPTED:
            return ASK_CANCELLED;
        case INPUT_TOO_LONG:
            error_event(id, "too_long", msg(2148, int(DIALOG_LINE_MAX)));
            // This continue goes on with the outer loop, whereas the break for INPUT_LINE leaves
            // only the switch and goes on to the parsing.
            continue;
        case INPUT_LINE:
            break;
        }
        const Reply r = checked_reply(line, a, id);
        switch (r.kind) {
        case DIALOG_BAD:
            error_event(id, r.problem, r.text);
            continue;
        case DIALOG_CANCEL:
            return ASK_CANCELLED;
        case DIALOG_UNKNOWN:
            json_answer(a, "dialog", true, {}, id);
            return ASK_UNKNOWN;
        // read_reply lets through no request but why, how and info, so the last branch is How?.
        case DIALOG_REQUEST:
            if (r.request == "why")
                why_event(in_progress, id);
            else if (r.request == "info")
                info_event(a, id);
            else
                how_event(r.line, id);
            continue;
        case DIALOG_ROWS:
            *rows = r.rows;
            json_answer(a, "dialog", false, *rows, id);
            return ASK_ACCEPTED;
        }
    }
}

void dialog_take_requests() {
    for (;;) {
        json_emit({{"type", "ready"}});
        std::string line;
        switch (input_line_read(&line, DIALOG_LINE_MAX, true)) {
        case INPUT_END:
        case INPUT_INTERRUPTED:
            return;
        case INPUT_TOO_LONG:
            error_event(0, "too_long", msg(2148, int(DIALOG_LINE_MAX)));
            continue;
        case INPUT_LINE:
            break;
        }
        const json request = json::parse(line, nullptr, false);
        if (request.is_discarded())
            error_event(0, "not_json", msg(2141));
        else if (!request.is_object())
            error_event(0, "not_an_object", msg(2142));
        else if (request.value("request", json()) != "how")
            error_event(0, "bad_request", msg(2573));
        else
            how_event(request, 0);
    }
}
