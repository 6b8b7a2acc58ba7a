/*
 * Builds the JSON objects for a consultation's messages, conclusions, questions, answers and
 * explanations. json_place and json_value make the parts that the larger objects share, and
 * json_emit is the one function here that writes to standard output. json_conclusion sorts each
 * line by its kind and hands report lines to report_line, which gathers goals in the shared
 * `events` state until the closing frame line. json_question and json_explanation only return
 * their object, so the caller has to write it. No function here tests `events.on` before writing;
 * callers ask json_format first.
 */
#include "batch/json_events.h"

#include <cstdio>

#include "core/msg.h"
#include "engine/explain.h"
#include "engine/questions.h"
#include "engine/run.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/words.h"
#include "platform/cp437.h"

namespace {

// Whether events go out as JSON lines, and the goal report being gathered.
struct JsonEvents {
    bool on = false;
    // The goal report being gathered, from its first frame line to its last.
    bool in_report = false;
    nlohmann::json report_goals = nlohmann::json::array();
};
JsonEvents events;

nlohmann::json statistics_of(const InferenceRun* run) {
    return {{"type", "statistics"},
            {"silent_tests", run->silent_tests},
            {"rules_tested", run->rules_tested},
            {"questions", run->questions},
            {"max_depth", run->max_depth},
            {"cycles", run->cycles},
            {"searches", run->searches},
            {"rules_fired", run->rules_fired},
            {"failed_evaluations", run->failed_evaluations}};
}

// Gives an empty array, not null, for an attribute without values, so a goal that found nothing
// still has its "values" key.
nlohmann::json values_of(const Attribute* a) {
    nlohmann::json values = nlohmann::json::array();
    for (const Value* v : items<const Value>(a->values))
        values.push_back(json_value(*v));
    return values;
}

// Lines must come in report order, as one toggled flag tells the opening frame line from the
// closing one. Frame, two lines of goal A, one of goal B, frame: the first frame line sets
// in_report, the goal lines leave two entries, and the last frame line emits one event with both
// and empties the list.
void report_line(const ConclusionLine& line) {
    if (!line.attribute) {
        // The report's frame: the first line opens it, the second ends it.
        if (line.text->empty()) return;
        if (events.in_report) {
            json_emit({{"type", "goal_report"}, {"goals", events.report_goals}});
            events.report_goals = nlohmann::json::array();
        }
        events.in_report = !events.in_report;
        return;
    }
    // A goal's block: its heading comes first and gives the whole block.
    if (!events.report_goals.empty() &&
        events.report_goals.back()["object"] == json_text(object_name(line.attribute->owner)) &&
        events.report_goals.back()["attribute"] == json_text(attribute_name(line.attribute)))
        return;
    // The values come from the attribute itself, not from the line's text, so the block's first
    // line is enough and its later lines are skipped by the test above. That test looks at the
    // last entry only, so a goal's lines must stand together.
    nlohmann::json goal = json_place(line.attribute);
    goal["values"] = values_of(line.attribute);
    events.report_goals.push_back(goal);
}

} // namespace

bool json_format() {
    return events.on;
}

void json_format_set(bool value) {
    events.on = value;
}

std::string json_text(const std::string& text) {
    return cp437_text_to_utf8(text);
}

// The text is converted back and compared because a successful conversion may still have
// substituted a character. In that case `out` is already filled when false is returned, so use it
// only after true.
bool json_text_in(const std::string& text, std::string* out) {
    return utf8_text_to_cp437(text, *out) && cp437_text_to_utf8(*out) == text;
}

void json_emit(const nlohmann::json& event) {
    // An indent of -1 keeps the event on one line, and dump escapes line ends inside strings. The
    // replace handler puts U+FFFD for bytes that are not UTF-8, where the default handler would
    // throw.
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

nlohmann::json json_place(const Attribute* a) {
    return {{"object", json_text(object_name(a ? a->owner : nullptr))},
            {"attribute", json_text(attribute_name(a))}};
}

nlohmann::json json_value(const Value& v) {
    return {{"relation", keyword_name(Relations, v.relation)},
            {"value", json_text(word_text(v.word))},
            {"certainty", v.certainty}};
}

nlohmann::json json_explanation(const ExplainNode& node) {
    // Iterative, as the tree may be deep: each node is filled, then its
    // children are appended to it in turn.
    struct Step {
        const ExplainNode* node;
        nlohmann::json* into;
    };
    nlohmann::json root;
    std::vector<Step> pending{{&node, &root}};
    while (!pending.empty()) {
        // Copied, not referenced, because pop_back destroys the element and the pushes below may
        // move the vector's storage.
        const Step step = pending.back();
        pending.pop_back();
        const ExplainNode& n = *step.node;
        nlohmann::json& j = *step.into;
        j["kind"] = explain_kind_name(n.kind);
        j["text"] = json_text(n.text);
        if (n.attribute) j.update(json_place(n.attribute));
        // In the numeric fields a negative value means that the node has none, so the key is left
        // out; 0 is a real value and is written.
        if (n.relation >= 0) j["relation"] = keyword_name(Relations, n.relation);
        if (!n.value.empty()) j["value"] = json_text(n.value);
        if (n.certainty >= 0) j["certainty"] = n.certainty;
        if (n.before >= 0) j["before"] = n.before;
        if (n.rule_certainty >= 0) j["rule_certainty"] = n.rule_certainty;
        if (n.rule_label >= 0) j["rule"] = n.rule_label;
        if (!n.binding.empty()) {
            j["binding"] = nlohmann::json::array();
            for (const std::string& o : n.binding)
                j["binding"].push_back(json_text(o));
        }
        if (n.truth >= 0) j["truth"] = keyword_name(TruthValues, n.truth);
        if (!n.list.empty()) j["list"] = n.list;
        if (!n.detail.empty()) j["detail"] = json_text(n.detail);
        j["children"] = nlohmann::json::array();
        // All children are created before a pointer to one is taken. Appending later could
        // reallocate the array and leave the `into` pointers of waiting steps dangling.
        for (size_t i = 0; i < n.children.size(); ++i)
            j["children"].push_back(nlohmann::json::object());
        // Pushed last to first, so the first child is popped next and the tree is filled in
        // reading order. The index ties each node to its place in the array.
        for (size_t i = n.children.size(); i-- > 0;)
            pending.push_back({&n.children[i], &j["children"][i]});
    }
    return root;
}

void json_message(int number, const char* kind, const std::string& text) {
    json_emit({{"type", "message"}, {"number", number}, {"kind", kind}, {"text", json_text(text)}});
}

void json_conclusion(const ConclusionLine& line) {
    switch (line.kind) {
    case LINE_CONCLUSION: {
        nlohmann::json e = json_place(line.attribute);
        e["type"] = "conclusion";
        e.update(json_value(*line.value));
        // Replaces the certainty that json_value has just put in from the stored value with the
        // one the line carries, so this must stay after the update.
        e["certainty"] = line.certainty;
        e["text"] = json_text(*line.text);
        json_emit(e);
        return;
    }
    case LINE_TRACE: {
        // Leading blanks are cut because the depth goes out as "indent"; a line of blanks only
        // gives an empty text.
        const size_t at = line.text->find_first_not_of(' ');
        json_emit({{"type", "trace"},
                   {"indent", line.indent},
                   {"text", json_text(at == std::string::npos ? "" : line.text->substr(at))}});
        return;
    }
    case LINE_REPORT:
        report_line(line);
        return;
    case LINE_STATISTICS:
        // The block's first line stands for the whole block.
        if (line.text->empty()) json_emit(statistics_of(line.run));
        return;
    default:
        if (!line.text->empty()) json_message(msg_number_of(*line.text), "conclusion", *line.text);
        return;
    }
}

nlohmann::json json_question(const Attribute* a, int id) {
    std::vector<Choice> choices;
    question_choices(a, &choices);
    nlohmann::json e = json_place(a);
    e["type"] = "question";
    e["id"] = id;
    e["text"] = json_text(question_text(a));
    e["choices"] = nlohmann::json::array();
    for (const Choice& c : choices)
        e["choices"].push_back({{"relation", keyword_name(Relations, c.relation)},
                                {"value", json_text(word_text(c.word))}});
    e["relations"] = nlohmann::json::array();
    // Walks the relation codes from REL_EQ to REL_IS_NOT, both included, so a relation whose code
    // is placed between them is offered too.
    for (int r = REL_EQ; r <= REL_IS_NOT; ++r)
        e["relations"].push_back(keyword_name(Relations, r));
    e["certainty"] = {{"minimum", 0.0}, {"maximum", 1.0}, {"default", 1.0}};
    e["numbers_only"] = property_flag(a, PROP_NUMERIC_ONLY);
    return e;
}

void json_answer(const Attribute* a, const char* source, bool unknown,
                 const std::vector<AnswerRow>& rows, int id) {
    nlohmann::json e = json_place(a);
    e["type"] = "answer";
    e["id"] = id;
    e["source"] = source;
    e["unknown"] = unknown;
    e["rows"] = nlohmann::json::array();
    for (const AnswerRow& r : rows)
        e["rows"].push_back({{"relation", keyword_name(Relations, r.relation)},
                             {"value", json_text(r.value)},
                             {"certainty", r.certainty}});
    json_emit(e);
}
