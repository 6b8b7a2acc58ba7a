/*
 * Answers the questions of a consultation, first from prepared lines and then from standard input,
 * and records what was asked. answers_read or answers_use_case sets the prepared lines; a file's
 * lines take effect together, after the file has been read without a failure. answers_ask looks
 * for lines that name the goal's attribute and, when there are none and input is allowed, prompts
 * and reads until a line can be used, the input ends or the run is interrupted. The lines, the
 * record and the input's buffer and line count belong to the whole process, so whoever runs a case
 * has to put the former lines back with answers_replace.
 */
#include "batch/answers.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/batch.h"
#include "batch/dialog.h"
#include "batch/json_events.h"
#include "batch/progress_line.h"
#include "batch/wrap.h"
#include "core/msg.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"

namespace {

constexpr size_t QUESTION_WIDTH = 80;

std::vector<AnswerLine> answers;
// Whether a question that no prepared line answers goes to standard input. When false it is
// answered as unknown.
bool answers_from_input = true;
// In the order asked. The entries point at attributes of the knowledge base, so they are usable as
// long as those attributes exist.
std::vector<AskedQuestion> asked;
int input_line = 0; // lines of standard input read so far
// Tells a cancellation caused by an overlong input line from one caused by an interrupt, since
// both give ASK_CANCELLED.
bool input_failed = false;

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    // A carriage return at the end goes too, because input_line_read leaves it on lines that end
    // in CR LF.
    return s.substr(a, b - a + 1);
}

// Compares without regard to case. *rest, the length of the word, is set when it matches and
// otherwise left alone.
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

// The general attribute has no name in the model. In a line it is written as the object alone or
// with the general name, and both count as the same.
bool is_general(const std::string& attribute) {
    return attribute.empty() || names_equal(attribute.c_str(), GENERAL_ATTRIBUTE_NAME);
}

bool same_name(const std::string& attribute, const Attribute* a) {
    if (!a->name) return is_general(attribute);
    // The first test keeps a line for the general attribute from matching one that has a name of
    // its own.
    return !is_general(attribute) && names_equal(attribute.c_str(), attribute_name(a).c_str());
}

bool same_attribute(const AnswerLine& line, const Attribute* a) {
    return names_equal(line.object.c_str(), object_name(a->owner).c_str()) &&
           same_name(line.attribute, a);
}

std::string reference(const std::string& object, const std::string& attribute) {
    return is_general(attribute) ? object : object + "|" + attribute;
}

std::string reference(const Attribute* a) {
    return a->name ? object_name(a->owner) + "|" + attribute_name(a) : object_name(a->owner);
}

// The attribute an answers-file line is for: the object's own, else one of
// an ancestor that the object would inherit when it is sought. Null when
// the knowledge base has neither.
const Attribute* attribute_of(const AnswerLine& line) {
    const char* name = is_general(line.attribute) ? "" : line.attribute.c_str();
    if (const Attribute* a = attribute_find_in(line.object.c_str(), name)) return a;
    const Object* object = object_find_by_name(line.object);
    if (!object) return nullptr;
    // The list's order decides when several ancestors have such an attribute: the first one found
    // is taken.
    for (const Attribute* a : items<const Attribute>(kb.attributes)) {
        if (is_ancestor(a->owner, object) && same_name(line.attribute, a)) return a;
    }
    return nullptr;
}

// Why the attribute cannot take the answer's value, as the message to give
// for that line of `source`; empty when it can.
enum Unfit { FITS, UNFIT_TEXT, UNFIT_NUMBER };

// The text is tested before the number, so a value that fails both is reported as text that cannot
// be stored.
Unfit unfit(const Attribute* a, const AnswerRow& row) {
    if (!text_storable(row.value)) return UNFIT_TEXT;
    double number = 0;
    if (property_flag(a, PROP_NUMERIC_ONLY) && !text_reads_as_number(row.value.c_str(), &number))
        return UNFIT_NUMBER;
    return FITS;
}

// An empty string means the answer is accepted; callers test for that instead of a separate flag.
std::string refusal(const Attribute* a, const AnswerRow& row, const std::string& source, int line) {
    switch (unfit(a, row)) {
    case UNFIT_TEXT:
        return msg(2045, source, line);
    case UNFIT_NUMBER:
        return msg(2044, source, line, reference(a), row.value);
    case FITS:
        break;
    }
    return std::string();
}

// One line from the stream, without its line end; false at the end of the
// input. A line longer than the bound sets *too_long and ends the reading.
bool file_line(FILE* f, std::string* line, bool* too_long) {
    line->clear();
    int c = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
        // Tested before the character is added, so a line of exactly ANSWER_LINE_MAX characters
        // still passes and one more ends the reading.
        if (line->size() == ANSWER_LINE_MAX) {
            *too_long = true;
            return false;
        }
        *line += char(c);
    }
    // A last line without a line end is still a line; the end is reported when nothing came before
    // it.
    if (c == EOF && line->empty()) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    // Character 26 is Ctrl-Z, which old DOS text files carry as their end mark. It is dropped at
    // the very end of the file and kept elsewhere.
    if (c == EOF && !line->empty() && line->back() == 26) line->pop_back();
    return true;
}

} // namespace

// The wait is a poll, which SIGINT always ends, so that an interrupt stops
// the run at once.
InputOutcome input_line_read(std::string* line, size_t max, bool skip_too_long) {
    // Kept between calls, since one read may bring several lines. The following calls take theirs
    // from here without waiting.
    static std::string pending;
    static bool ended = false, skipping = false;
    for (;;) {
        const size_t newline = pending.find('\n');
        // Comes before the search for a line, so the tail of an overlong line is not taken for an
        // answer.
        if (skipping) {
            // The rest of a line too long to take is read and dropped.
            pending.erase(0, newline == std::string::npos ? pending.size() : newline + 1);
            if (newline != std::string::npos) {
                // What came after the dropped line is looked at again.
                skipping = false;
                continue;
            }
        } else if (newline != std::string::npos || (ended && !pending.empty())) {
            const size_t end = newline == std::string::npos ? pending.size() : newline;
            // Counted before the length is checked, so that the message for an overlong line names
            // that line.
            ++input_line;
            if (end > max) {
                // The line stays in pending here, so another call would meet it again. A caller
                // that passes false has to stop reading, as ask_for does.
                if (!skip_too_long) return INPUT_TOO_LONG;
                pending.erase(0, end == pending.size() ? end : end + 1);
                return INPUT_TOO_LONG;
            }
            *line = pending.substr(0, end);
            pending.erase(0, end == pending.size() ? end : end + 1);
            return INPUT_LINE;
        } else if (pending.size() > max) {
            ++input_line;
            if (!skip_too_long) return INPUT_TOO_LONG;
            pending.clear();
            skipping = true;
            return INPUT_TOO_LONG;
        }
        // Reached when no line is left to give, so lines that arrived before the end are handed
        // out first.
        if (ended) return INPUT_END;
        // SIGINT may come just before the wait begins, when nothing would
        // end it: the wait is a poll of a tenth of a second, and the
        // interrupt is looked at after each.
        pollfd in{0, POLLIN, 0};
        char buffer[4096];
        const int ready = poll(&in, 1, 100);
        if (ready == 0) {
            if (batch_was_interrupted()) return INPUT_INTERRUPTED;
            continue;
        }
        // A failed poll is treated like a failed read, and errno still tells why. A signal that is
        // not an interrupt of the run just starts the wait again.
        ssize_t n = ready < 0 ? -1 : read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            if (batch_was_interrupted()) return INPUT_INTERRUPTED;
            continue;
        }
        // An error other than a signal ends the input in the same way as its real end.
        if (n <= 0)
            ended = true;
        else
            pending.append(buffer, size_t(n));
    }
}

int input_line_number() {
    return input_line;
}

namespace {

// The questions of the run, numbered for the events.
int question_count = 0;

void put_question(const Attribute* a) {
    progress_line_clear();
    if (json_format()) {
        json_emit(json_question(a, question_count));
        return;
    }
    // Earlier results on standard output come out before the question, which goes to standard
    // error, when both reach the same terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", question_text(a).c_str());
    std::vector<Choice> choices;
    question_choices(a, &choices);
    if (!choices.empty()) {
        std::vector<std::string> items;
        for (const Choice& c : choices) {
            const std::string word = word_text(c.word);
            items.push_back(c.relation == REL_IS || c.relation == REL_EQ
                                ? word
                                : std::string(keyword_name(Relations, c.relation)) + " " + word);
        }
        std::fprintf(stderr, "%s\n", msg(2048).c_str());
        // Two columns are left for the indent of the lines printed below.
        for (const std::string& line : wrap_items(items, ", ", QUESTION_WIDTH - 2))
            std::fprintf(stderr, "  %s\n", line.c_str());
    }
    std::fprintf(stderr, "%s\n", msg(2033, reference(a)).c_str());
    std::fflush(stderr);
}

} // namespace

// Reads an optional relation, a value and an optional certainty after "@". ">= 40 @0.8" gives
// REL_GE, "40" and 0.8; "red" alone gives REL_IS and 1.0. For "?" the row is left untouched, and
// after false it may be half filled.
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
        // A word needs a blank after it, so "is nothing" fails as "is not" and is then read as
        // "is" with the value "nothing".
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
    // Catches a relation or a certainty without a value, such as ">=" or "@0.5".
    if (text.empty()) return false;
    row->value = text;
    return true;
}

// Splits at the first colon, so the value may contain more of them. "basket|first price: 12 @0.5"
// gives the object "basket", the attribute "first price", the value "12" and the certainty 0.5.
// Without a bar the line is for the object's general attribute.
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

int answers_read(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) {
        // Saved at once, since the calls that follow may change errno.
        const int error = errno;
        // A FIFO waits for its writer; SIGINT ends the wait.
        if (batch_was_interrupted()) return BATCH_ABORTED;
        batch_error(msg(2036, path, std::strerror(error)));
        return BATCH_INPUT;
    }
    // Collected apart from the lines in use, which stay as they were when the file turns out to be
    // unusable.
    std::vector<AnswerLine> read;
    std::string line, failure;
    bool too_long = false;
    size_t bytes = 0;
    // Blank lines and comments are numbered too, so messages give the line as an editor shows it.
    // A failure set in the body ends the loop through this condition.
    for (int number = 1; failure.empty(); ++number) {
        if (!file_line(f, &line, &too_long)) {
            if (too_long) failure = msg(2046, path, number, int(ANSWER_LINE_MAX));
            break;
        }
        // One more for the line end, so that a file of nothing but empty lines reaches the limit
        // as well.
        bytes += line.size() + 1;
        if (bytes > ANSWERS_FILE_MAX) {
            failure = msg(2036, path, std::strerror(EFBIG));
            break;
        }
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        AnswerLine answer;
        if (!parse_answer_line(t, &answer)) {
            failure = msg(2032, path, number);
            continue;
        }
        const Attribute* a = attribute_of(answer);
        if (!a) {
            // A line for an attribute the knowledge base lacks is reported and left out, but does
            // not make the file fail.
            batch_error(msg(2086, path, number, reference(answer.object, answer.attribute)));
            continue;
        }
        if (!answer.unknown) failure = refusal(a, answer.row, path, number);
        if (failure.empty()) read.push_back(answer);
    }
    // Taken before fclose, which may change errno.
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    // An interrupt goes before a failure found on the way, and no message is given for it.
    if (batch_was_interrupted()) return BATCH_ABORTED;
    if (error && failure.empty()) failure = msg(2036, path, std::strerror(error));
    if (!failure.empty()) {
        batch_error(failure);
        return BATCH_INPUT;
    }
    answers_replace({std::move(read), true});
    return BATCH_OK;
}

// Returns the lines and the input setting in use before, so that the caller can put them back with
// a second call. The record of asked questions is not touched.
AnswerSource answers_replace(AnswerSource source) {
    AnswerSource previous{std::move(answers), answers_from_input};
    answers = std::move(source.lines);
    answers_from_input = source.input;
    return previous;
}

bool answer_names(const AnswerLine& line, const Attribute* a) {
    return same_attribute(line, a);
}

const Attribute* answer_attribute(const AnswerLine& line) {
    return attribute_of(line);
}

std::string answer_unfit(const Attribute* a, const AnswerRow& row) {
    switch (unfit(a, row)) {
    case UNFIT_TEXT:
        return msg(2478, reference(a));
    case UNFIT_NUMBER:
        return msg(2477, reference(a), row.value);
    case FITS:
        break;
    }
    return std::string();
}

std::string answer_reference(const Attribute* a) {
    return reference(a);
}

// Refers to the live list: later questions add to it and answers_asked_clear or answers_use_case
// empties it.
const std::vector<AskedQuestion>& answers_asked() {
    return asked;
}

void answers_asked_clear() {
    asked.clear();
}

// Adds the lines as values to their attributes, passing over unknown ones and those without an
// attribute. It stops at the first word that cannot be stored, and the facts added before that
// remain.
bool answers_set_facts(const std::vector<AnswerLine>& facts) {
    for (const AnswerLine& f : facts) {
        Attribute* a = const_cast<Attribute*>(attribute_of(f));
        if (f.unknown || !a) continue;
        const Value v{f.row.relation, word_intern(f.row.value), f.row.certainty};
        if (!v.word) return false;
        add_value(a, &v, 1.0);
    }
    return true;
}

// Turns standard input off, so a question the case does not cover is unknown instead of waiting
// for a user, and starts the record afresh.
void answers_use_case(std::vector<AnswerLine> lines) {
    answers_replace({std::move(lines), false});
    asked.clear();
}

std::string answer_line_problem(const AnswerLine& answer, const std::string& source, int line,
                                const Attribute** attribute) {
    // *attribute is set even when a problem is returned, and is null when no attribute fits the
    // line.
    const Attribute* a = attribute_of(answer);
    *attribute = a;
    if (!a) return msg(2086, source, line, reference(answer.object, answer.attribute));
    return answer.unknown ? std::string() : refusal(a, answer.row, source, line);
}

std::string answer_refusal(const Attribute* a, const AnswerRow& row, const std::string& source,
                           int line) {
    return refusal(a, row, source, line);
}

namespace {

int ask_for(const Attribute* a, const List* in_progress, std::vector<AnswerRow>* rows,
            bool* given) {
    bool matched = false, all_unknown = true;
    *given = true;
    // Lines for the same attribute add up: "red" and "blue" on two lines give two rows. A "?"
    // counts when no other line for the attribute has a value.
    for (const AnswerLine& line : answers) {
        if (!same_attribute(line, a)) continue;
        matched = true;
        if (line.unknown) continue;
        all_unknown = false;
        rows->push_back(line.row);
    }
    if (matched) {
        if (json_format()) {
            json_emit(json_question(a, question_count));
            json_answer(a, "file", all_unknown, *rows, question_count);
        }
        return all_unknown ? ASK_UNKNOWN : ASK_ACCEPTED;
    }
    *given = false;
    if (!answers_from_input) return ASK_UNKNOWN;
    // Not in the answers file: a line of standard input answers, and the
    // question is put again until one does.
    if (dialog_json()) return dialog_answer(a, in_progress, question_count, rows);
    for (;;) {
        // A repeated question keeps its number, because question_count is raised in answers_ask
        // and not here.
        put_question(a);
        std::string text;
        switch (input_line_read(&text, ANSWER_LINE_MAX, false)) {
        case INPUT_END:
            // The end of the input is no error: this question, and those that reach standard input
            // after it, are answered as unknown.
            if (json_format()) json_answer(a, "default", true, *rows, question_count);
            return ASK_UNKNOWN;
        case INPUT_INTERRUPTED:
            return ASK_CANCELLED;
        case INPUT_TOO_LONG:
            batch_error(msg(2046, msg(2047), input_line, int(ANSWER_LINE_MAX)));
            input_failed = true;
            return ASK_CANCELLED;
        case INPUT_LINE:
            break;
        }
        bool unknown = false;
        AnswerRow row{};
        if (!parse_answer(text, &unknown, &row)) {
            batch_error(msg(2043, input_line));
            continue;
        }
        if (unknown) {
            if (json_format()) json_answer(a, "input", true, *rows, question_count);
            return ASK_UNKNOWN;
        }
        // Input gets the same test as a file's line, but a refusal here leads to another prompt
        // instead of ending the run.
        const std::string why = refusal(a, row, msg(2047), input_line);
        if (!why.empty()) {
            batch_error(why);
            continue;
        }
        rows->push_back(row);
        if (json_format()) json_answer(a, "input", false, *rows, question_count);
        return ASK_ACCEPTED;
    }
}

} // namespace

int answers_ask(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows) {
    const Attribute* a = goal->goal_attribute;
    // Raised before the answer is looked for, so the question and answer events carry the same
    // number. Questions answered from prepared lines count too.
    ++question_count;
    bool given = false;
    const int outcome = ask_for(a, in_progress, rows, &given);
    // A cancelled question is not recorded. An unknown one is, with no rows, and given tells
    // whether a prepared line settled it.
    if (outcome != ASK_CANCELLED)
        asked.push_back({a, outcome == ASK_ACCEPTED ? *rows : std::vector<AnswerRow>{}, given});
    return outcome;
}

bool answers_input_failed() {
    return input_failed;
}
