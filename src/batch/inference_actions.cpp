#include "batch/inference_actions.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#include "batch/batch.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/certainty.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/words.h"
#include "platform/process.h"

namespace {

std::vector<AnswerLine> answers;

void error_line(const std::string& text) {
    batch_error(text);
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool starts_with_word(const std::string& text, const char* word, size_t* rest) {
    const size_t n = std::char_traits<char>::length(word);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)word[i]))
            return false;
    // A word relation must stand alone ("island" is a value, not "is land").
    if (std::isalpha((unsigned char)word[n - 1]) && text.size() > n && text[n] != ' ' &&
        text[n] != '\t')
        return false;
    *rest = n;
    return true;
}

bool same_attribute(const AnswerLine& line, const Attribute* a) {
    if (!names_equal(line.object.c_str(), object_name(a->owner).c_str())) return false;
    const bool general =
        line.attribute.empty() || names_equal(line.attribute.c_str(), GENERAL_ATTRIBUTE_NAME);
    if (!a->name) return general;
    return !general && names_equal(line.attribute.c_str(), attribute_name(a).c_str());
}

std::string reference(const Attribute* a) {
    std::string text = object_name(a->owner);
    if (a->name) text += "|" + attribute_name(a);
    return text;
}

int batch_ask(Goal* goal, const List*, std::vector<AnswerRow>* rows) {
    const Attribute* a = goal->goal_attribute;
    bool matched = false, all_unknown = true;
    for (const AnswerLine& line : answers) {
        if (!same_attribute(line, a)) continue;
        matched = true;
        if (line.unknown) continue;
        all_unknown = false;
        rows->push_back(line.row);
    }
    if (matched) return all_unknown ? ASK_UNKNOWN : ASK_ACCEPTED;
    // Not in the answers file: the question goes to standard error and one
    // line of standard input answers it.
    std::fprintf(stderr, "%s\n%s\n", question_text(a).c_str(), msg(2033, reference(a)).c_str());
    std::fflush(stderr);
    std::string text;
    while (std::getline(std::cin, text)) {
        bool unknown = false;
        AnswerRow row{};
        if (parse_answer(text, &unknown, &row)) {
            if (unknown) return ASK_UNKNOWN;
            rows->push_back(row);
            return ASK_ACCEPTED;
        }
        error_line(msg(2032, "standard input", 1));
    }
    return ASK_UNKNOWN;
}

bool batch_low_memory() {
    error_line(msg(305));
    return false;
}

void batch_line(const std::string& text) {
    std::printf("%s\n", text.c_str());
}

bool batch_text(const std::string& name) {
    std::string path = name;
    FILE* f = open_on_search_path_or_synonyms(&path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool batch_run(const std::string& line) {
    std::fflush(stdout);
    return run_program(line) != 0;
}

const ConsultationIO BATCH_IO = {batch_ask, batch_low_memory, batch_line, nullptr, batch_text,
                                 nullptr,   batch_run,        nullptr,    nullptr};

int finished(bool done) {
    std::fflush(stdout);
    return done ? BATCH_OK : BATCH_ABORTED;
}

int read_answers(const std::string& path);
int clear_all(const std::string&);
int all_goals(const std::string&);
int one_goal(const std::string& name);
int backchain(const std::string& name);
int forward(const std::string&);

const BatchAction INFERENCE_ACTIONS[] = {
    {"--answers", "FILE",
     "answer the questions of the actions that follow from FILE, a line each: "
     "OBJECT|ATTRIBUTE: [RELATION] VALUE [@ CERTAINTY], or OBJECT|ATTRIBUTE: ? "
     "for unknown",
     read_answers},
    {"--clear", nullptr, "clear every value", clear_all},
    {"--goals", nullptr, "attempt all goals and report them", all_goals},
    {"--goal", "OBJECT|ATTRIBUTE",
     "attempt the goal on that attribute, or the goal of its class for that "
     "instance",
     one_goal},
    {"--backchain", "OBJECT|ATTRIBUTE", "seek the value of that attribute", backchain},
    {"--forward", nullptr, "chain forward from the values known", forward},
};

} // namespace

extern const BatchActionTable batch_inference_actions = {
    INFERENCE_ACTIONS, sizeof INFERENCE_ACTIONS / sizeof INFERENCE_ACTIONS[0]};

bool parse_answer(const std::string& input, bool* unknown, AnswerRow* row) {
    std::string text = trimmed(input);
    *unknown = false;
    if (text == "?") {
        *unknown = true;
        return true;
    }
    row->relation = REL_IS;
    row->certainty = 1.0;
    // Longest names first, so ">=" is not read as ">".
    static const struct {
        const char* name;
        uint16_t code;
    } relations[] = {{"is not", REL_IS_NOT}, {">=", REL_GE}, {"<=", REL_LE}, {"<>", REL_NE},
                     {"is", REL_IS},         {"=", REL_EQ},  {">", REL_GT},  {"<", REL_LT}};
    for (const auto& r : relations) {
        size_t rest = 0;
        if (starts_with_word(text, r.name, &rest)) {
            row->relation = r.code;
            text = trimmed(text.substr(rest));
            break;
        }
    }
    const size_t at = text.rfind('@');
    if (at != std::string::npos) {
        const std::string number = trimmed(text.substr(at + 1));
        double c = 0;
        if (!text_reads_as_number(number.c_str(), &c) || number.empty() || c < 0 || c > 1)
            return false;
        row->certainty = c;
        text = trimmed(text.substr(0, at));
    }
    if (text.empty()) return false;
    row->value = text;
    return true;
}

bool parse_answer_line(const std::string& line, AnswerLine* answer) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::string name = line.substr(0, colon);
    const size_t bar = name.find('|');
    answer->object = trimmed(bar == std::string::npos ? name : name.substr(0, bar));
    answer->attribute = bar == std::string::npos ? std::string() : trimmed(name.substr(bar + 1));
    if (answer->object.empty()) return false;
    return parse_answer(line.substr(colon + 1), &answer->unknown, &answer->row);
}

void batch_consultation_begin() {
    consultation_io_install(&BATCH_IO);
}

namespace {

int read_answers(const std::string& path) {
    batch_consultation_begin();
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        error_line(msg(2036, path));
        return BATCH_INPUT;
    }
    std::vector<AnswerLine> read;
    std::string line;
    int number = 0;
    bool ok = true;
    for (int c = 0; ok;) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            line += char(c);
        if (c == EOF && line.empty()) break;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (c == EOF && !line.empty() && line.back() == 26) line.pop_back();
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        AnswerLine answer;
        if (!parse_answer_line(t, &answer)) {
            error_line(msg(2032, path, number));
            ok = false;
            break;
        }
        read.push_back(answer);
    }
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        error_line(msg(2036, path));
        return BATCH_INPUT;
    }
    if (!ok) return BATCH_INPUT;
    answers = std::move(read);
    return BATCH_OK;
}

int clear_all(const std::string&) {
    clear_all_values();
    return BATCH_OK;
}

int all_goals(const std::string&) {
    batch_consultation_begin();
    return finished(attempt_all_command());
}

int one_goal(const std::string& name) {
    batch_consultation_begin();
    Attribute* a = attribute_find_by_reference(name.c_str());
    Goal* goal = nullptr;
    for (ListNode* n = list_first(kb.goals); n && a && !goal; n = n->next)
        if (static_cast<Goal*>(n->data)->goal_attribute == a) goal = static_cast<Goal*>(n->data);
    if (!goal) {
        error_line(msg(2034, name));
        return BATCH_USAGE;
    }
    return finished(attempt_one_command(goal));
}

int backchain(const std::string& name) {
    batch_consultation_begin();
    Attribute* a = attribute_find_by_reference(name.c_str());
    if (!a) {
        error_line(msg(2035, name));
        return BATCH_USAGE;
    }
    return finished(backchain_command(a));
}

int forward(const std::string&) {
    batch_consultation_begin();
    return finished(forwardchain_command());
}

} // namespace
