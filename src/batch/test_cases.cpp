/*
 * Replays kept consultations on a knowledge base and lists where the outcome differs from what was
 * expected. read_test_cases splits the JSON Lines file and passes non-blank lines to
 * parse_test_case, which checks the form of a case. run_test_case then reloads the base, looks the
 * case's references up in it, swaps in its own answers and output, attempts the goals and compares
 * the values left behind. The base, the options, the answer source and the list of asked questions
 * are global, so load, install, run, restore and compare depend on their order.
 */
#include "batch/test_cases.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "batch/batch.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/certainty.h"
#include "engine/goals.h"
#include "expr/keywords.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/options.h"
#include "model/values.h"
#include "model/words.h"

using nlohmann::json;

namespace {

// A certainty given as one number matches what the results print: two
// decimals.
constexpr double CERTAINTY_PRINTED = 0.005;
constexpr double CERTAINTY_SLACK = 1e-9;

// "OBJECT|ATTRIBUTE": [answer texts], from a text or a list of texts.
bool read_answers(const json& object, const char* field, bool unknown_allowed,
                  std::vector<std::string>* lines, std::string* error) {
    // A missing field is no error and adds nothing. With json's default object type the keys come
    // out sorted, so the lines follow key order and not the order in the file.
    auto at = object.find(field);
    if (at == object.end()) return true;
    if (!at->is_object()) {
        *error = msg(2453, field);
        return false;
    }
    for (auto item = at->begin(); item != at->end(); ++item) {
        std::vector<std::string> texts;
        if (item->is_string()) {
            texts.push_back(item->get<std::string>());
        } else if (item->is_array()) {
            for (const json& t : *item) {
                if (!t.is_string()) {
                    *error = msg(2453, field);
                    return false;
                }
                texts.push_back(t.get<std::string>());
            }
        } else {
            *error = msg(2453, field);
            return false;
        }
        // Key and text are joined into one line, so {"car|lights": ["dim", "off"]} gives
        // "car|lights: dim" and "car|lights: off". Parsing here serves to refuse bad lines early;
        // the text is what is kept, and fitting_lines parses it again once the base is loaded.
        for (const std::string& text : texts) {
            const std::string line = item.key() + ": " + text;
            AnswerLine parsed;
            if (!parse_answer_line(line, &parsed) || (parsed.unknown && !unknown_allowed)) {
                *error = msg(2454, text, item.key());
                return false;
            }
            lines->push_back(line);
        }
    }
    return true;
}

// Takes 0.6 as low = high = 0.6, and [0.7, 0.3] as the range 0.3 to 0.7. Equal ends are how
// compare and expected_text recognise a single number, so [0.6, 0.6] is treated like 0.6. On false
// *e is already changed and is to be dropped.
bool read_certainty(const json& c, ExpectedValue* e) {
    auto fits = [](const json& x) {
        return x.is_number() && x.get<double>() >= 0 && x.get<double>() <= 1;
    };
    e->certainty_given = true;
    if (fits(c)) {
        e->low = e->high = c.get<double>();
        return true;
    }
    if (!c.is_array() || c.size() != 2 || !fits(c[0]) || !fits(c[1])) return false;
    e->low = std::min(c[0].get<double>(), c[1].get<double>());
    e->high = std::max(c[0].get<double>(), c[1].get<double>());
    return true;
}

bool read_expected(const json& object, std::vector<ExpectedValue>* out, std::string* error) {
    auto at = object.find("expect");
    if (at == object.end()) return true;
    if (!at->is_array()) {
        *error = msg(2455);
        return false;
    }
    for (const json& x : *at) {
        ExpectedValue e;
        auto attribute = x.is_object() ? x.find("attribute") : x.end();
        if (!x.is_object() || attribute == x.end() || !attribute->is_string()) {
            *error = msg(2455);
            return false;
        }
        e.attribute = attribute->get<std::string>();
        // Just the boolean true asks for no value; "unknown": "yes" leaves none false, and a value
        // is then required. With true a value may still be given, but compare does not look at it.
        if (auto none = x.find("unknown"); none != x.end()) e.none = none->is_boolean() && *none;
        if (auto value = x.find("value"); value != x.end()) {
            if (!value->is_string()) {
                *error = msg(2458, "value");
                return false;
            }
            e.value = value->get<std::string>();
        } else if (!e.none) {
            *error = msg(2455);
            return false;
        }
        if (auto relation = x.find("relation"); relation != x.end()) {
            // A relation that is not a text is checked as an empty name. The check comes before
            // the lookup because a negative lookup result would turn into a large relation number
            // in the cast.
            const std::string name = relation->is_string() ? relation->get<std::string>() : "";
            if (!relation_valid_for_premise(name.c_str())) {
                *error = msg(2456, relation->dump());
                return false;
            }
            e.relation = uint16_t(lookup_keyword(Relations, name.c_str()));
        }
        if (auto c = x.find("certainty"); c != x.end() && !read_certainty(*c, &e)) {
            *error = msg(2457);
            return false;
        }
        out->push_back(e);
    }
    return true;
}

// Treats REL_IS and REL_EQ as one relation, and REL_IS_NOT and REL_NE as another, so an expected
// REL_IS is met by a value held with REL_EQ. Other relations must be identical.
bool agree(uint16_t a, uint16_t b) {
    auto is_eq = [](uint16_t r) { return r == REL_IS || r == REL_EQ; };
    auto is_ne = [](uint16_t r) { return r == REL_IS_NOT || r == REL_NE; };
    return a == b || (is_eq(a) && is_eq(b)) || (is_ne(a) && is_ne(b));
}

std::string expected_text(const ExpectedValue& e) {
    std::string text = std::string(keyword_name(Relations, e.relation)) + " " + e.value;
    if (!e.certainty_given) return text;
    char c[64];
    if (e.low == e.high)
        std::snprintf(c, sizeof c, " (%.2f)", e.low);
    else
        std::snprintf(c, sizeof c, " (%.2f to %.2f)", e.low, e.high);
    return text + c;
}

// An attribute without values gives the empty text, which compare uses as its test for having
// none; a value adds at least its certainty in parentheses.
std::string values_text(const Attribute* a) {
    std::string text;
    for (const Value* v : items<const Value>(a->values)) {
        text +=
            (text.empty() ? "" : ", ") + value_text(v->relation, word_text(v->word), v->certainty);
    }
    return text;
}

void compare(const ExpectedValue& e, TestResult* result) {
    const Attribute* a = attribute_find_by_reference(e.attribute.c_str());
    if (!a) {
        result->differences.push_back(msg(2465, e.attribute));
        return;
    }
    const std::string found = values_text(a);
    if (e.none) {
        if (!found.empty()) result->differences.push_back(msg(2466, e.attribute, found));
        return;
    }
    const Word* w = word_find_by_name(e.value);
    const Value* match = nullptr;
    // The first value with a matching word and relation decides; a later one that would fit the
    // certainty better is not looked at.
    for (const Value* v : items<const Value>(a->values))
        if (w && words_match(v->word, w) && agree(v->relation, e.relation)) {
            match = v;
            break;
        }
    // A single number is held to the two printed decimals: with 0.63 expected, 0.634 is off by
    // 0.004 and passes, 0.636 is off by 0.006 and fails. A range is tested at its ends, with the
    // tiny slack for rounding in doubles.
    const bool certain_enough =
        match && (!e.certainty_given ||
                  (e.low == e.high ? std::fabs(match->certainty - e.low) <= CERTAINTY_PRINTED
                                   : match->certainty >= e.low - CERTAINTY_SLACK &&
                                         match->certainty <= e.high + CERTAINTY_SLACK));
    if (certain_enough) return;
    result->differences.push_back(found.empty() ? msg(2463, e.attribute, expected_text(e))
                                                : msg(2464, e.attribute, expected_text(e), found));
}

// Lines of the answers form, checked against the knowledge base.
std::vector<AnswerLine> fitting_lines(const std::vector<std::string>& lines, int missing_message,
                                      TestResult* result) {
    std::vector<AnswerLine> fit;
    for (const std::string& text : lines) {
        AnswerLine line;
        // The result is ignored because read_answers has already refused lines that do not parse.
        parse_answer_line(text, &line);
        const Attribute* a = answer_attribute(line);
        const std::string reference = text.substr(0, text.find(':'));
        if (!a) {
            result->differences.push_back(msg(missing_message, reference));
            continue;
        }
        const std::string why = line.unknown ? "" : answer_unfit(a, line.row);
        if (!why.empty()) {
            result->differences.push_back(why);
            continue;
        }
        fit.push_back(line);
    }
    return fit;
}

// Null both when the reference names no attribute and when no goal is set on it; run_test_case
// reports the two alike.
Goal* goal_on(const std::string& reference) {
    const Attribute* a = attribute_find_by_reference(reference.c_str());
    if (!a) return nullptr;
    return find_item<Goal>(kb.goals, [a](const Goal* g) { return g->goal_attribute == a; });
}

void silent_line(const std::string&) {}

} // namespace

std::string value_text(uint16_t relation, const std::string& word, double certainty) {
    char c[32];
    std::snprintf(c, sizeof c, " (%.2f)", certainty);
    return std::string(keyword_name(Relations, relation)) + " " + word + c;
}

bool parse_test_case(const std::string& line, TestCase* out, std::string* error) {
    json object;
    try {
        // Malformed JSON throws, and the catch turns that into an error text. Later steps test a
        // type before calling get, so a wrong type gives a message and not an exception.
        object = json::parse(line);
    } catch (const json::exception& e) {
        *error = e.what();
        return false;
    }
    if (!object.is_object()) {
        *error = msg(2451);
        return false;
    }
    auto name = object.find("name");
    if (name == object.end() || !name->is_string()) {
        *error = msg(2452);
        return false;
    }
    out->name = name->get<std::string>();
    if (auto goal = object.find("goal"); goal != object.end()) {
        if (!goal->is_string()) {
            *error = msg(2458, "goal");
            return false;
        }
        out->goal = goal->get<std::string>();
    }
    // The chain stops at the first failure, so *error keeps that reason. *out may be partly filled
    // when the result is false.
    return read_answers(object, "answers", true, &out->answer_lines, error) &&
           read_answers(object, "facts", false, &out->fact_lines, error) &&
           read_expected(object, &out->expected, error);
}

bool read_test_cases(const std::string& path, std::vector<TestCase>* cases, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) {
        *error = msg(2067, path, std::strerror(errno));
        return false;
    }
    std::string line;
    size_t bytes = 0;
    int number = 0;
    bool ok = true;
    for (int c = 0; ok && c != EOF;) {
        line.clear();
        // Reading may go one character past CASE_LINE_MAX, which is how an overlong line is told
        // from one of exactly that length, and it keeps a file without newlines from filling
        // memory.
        while ((c = std::fgetc(f)) != EOF && c != '\n' && line.size() <= CASE_LINE_MAX)
            line += char(c);
        // Blank lines are counted too, so the number in messages and in test.line is the one an
        // editor shows.
        ++number;
        bytes += line.size() + 1;
        if (line.size() > CASE_LINE_MAX || bytes > CASES_FILE_MAX) {
            *error = line.size() > CASE_LINE_MAX ? msg(2046, path, number, int(CASE_LINE_MAX))
                                                 : msg(2067, path, std::strerror(EFBIG));
            ok = false;
            break;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        TestCase test;
        test.line = number;
        std::string why;
        if (!parse_test_case(line, &test, &why)) {
            *error = msg(2450, path, number, why);
            ok = false;
            break;
        }
        cases->push_back(test);
    }
    // fgetc returns EOF for a read error as well as for the end of the file; ferror tells them
    // apart.
    if (ok && std::ferror(f)) {
        *error = msg(2067, path, std::strerror(errno));
        ok = false;
    }
    std::fclose(f);
    return ok;
}

// True does not mean that the case passed, only that the base was loaded; result->passed and
// result->differences tell the outcome.
bool run_test_case(const TestCase& test, const std::string& kb_path, TestResult* result) {
    *result = {test.name, false, {}};
    // Starting from the file keeps values found by an earlier case out of this one.
    kb_discard();
    if (!kb_load(kb_path)) return false;
    current_kb_path = kb_path;
    const std::vector<AnswerLine> answers = fitting_lines(test.answer_lines, 2460, result);
    const std::vector<AnswerLine> facts = fitting_lines(test.fact_lines, 2469, result);
    Goal* goal = nullptr;
    if (!test.goal.empty() && !(goal = goal_on(test.goal)))
        result->differences.push_back(msg(2468, test.goal));
    // A reference that does not resolve ends the case here, before a goal is attempted; passed is
    // still false from the first assignment.
    if (!result->differences.empty()) return true;

    // io lives on this stack frame, so the previous one must be put back before returning.
    // Conclusion lines are swallowed, since the case is judged by the values left in the base.
    ConsultationIO io = batch_consultation_io();
    io.conclusion_line = silent_line;
    io.conclusion = nullptr;
    io.conclusions_close = nullptr;
    const ConsultationIO* previous = consultation_io_install(&io);
    AnswerSource before = answers_replace({answers, false});
    answers_asked_clear();
    // Facts are what is known when the consultation starts, so the goal
    // command's Clear all comes before them.
    if (!facts.empty() && options.clear_before_goals) {
        clear_all_values();
        options.clear_before_goals = 0;
    }
    answers_set_facts(facts);
    const bool done = goal ? attempt_one_command(goal) : attempt_all_command();
    consultation_io_install(previous);
    answers_replace(std::move(before));

    if (!done) result->differences.push_back(msg(2467));
    for (const AskedQuestion& q : answers_asked())
        if (!q.given) result->differences.push_back(msg(2461, answer_reference(q.attribute)));
    std::set<const Attribute*> unasked; // each once, though it has several rows
    for (const AnswerLine& line : answers) {
        bool asked = false;
        for (const AskedQuestion& q : answers_asked())
            asked = asked || answer_names(line, q.attribute);
        // Two answer lines for an attribute that was not asked about give one difference, as
        // insert reports true just for the first of them.
        if (!asked && unasked.insert(answer_attribute(line)).second)
            result->differences.push_back(msg(2462, answer_reference(answer_attribute(line))));
    }
    for (const ExpectedValue& e : test.expected)
        compare(e, result);
    result->passed = result->differences.empty();
    return true;
}
