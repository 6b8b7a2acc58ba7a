// The non-interactive mode's JSON Lines (--format json): every action
// writes its output to standard output as events, one JSON object a line,
// each with its "type"; the first event gives the version of the events.
// docs/json.md describes them and docs/json/ holds their schemas.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/consult_io.h"
#include "model/records.h"

struct ExplainNode;

// The version of the events' form, raised when a change breaks a reader.
constexpr int JSON_EVENTS_VERSION = 1;

bool json_format();
void json_format_set(bool on);

// Writes the event as one line on standard output and flushes it.
void json_emit(const nlohmann::json& event);
// The program's text (code page 437) as JSON wants it, in UTF-8.
std::string json_text(const std::string& text);
// The program's text from UTF-8; false when it is not UTF-8 or holds a
// character that code page 437 lacks (the conversion would put another in
// its place, so the text would not come back).
bool json_text_in(const std::string& text, std::string* out);

// {"object", "attribute"} of an attribute.
nlohmann::json json_place(const Attribute* attribute);
// {"relation", "value", "certainty"} of a value.
nlohmann::json json_value(const Value& value);
// The explanation's tree, node by node.
nlohmann::json json_explanation(const ExplainNode& node);

// A message: its catalogue number (0 when it has none), its kind
// ("error", "warning", "detail", "conclusion") and its text.
void json_message(int number, const char* kind, const std::string& text);
// A line of the conclusions window as its event: a conclusion, a trace
// line, a message; the goal report and a run's statistics each become one
// event, written when they are complete.
void json_conclusion(const ConclusionLine& line);
// The question put: what it asks, its choices, the relations and the
// certainties an answer may have; `id` numbers the questions of a run.
nlohmann::json json_question(const Attribute* attribute, int id);
// The answer taken for a question: its rows, or unknown; `source` is
// "file", "input", "dialog" or "default".
void json_answer(const Attribute* attribute, const char* source, bool unknown,
                 const std::vector<AnswerRow>& rows, int id);
