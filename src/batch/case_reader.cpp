// Reading case files: JSON Lines through nlohmann-json, CSV through libcsv.
// Every case is checked against the knowledge base as it is read, so that a
// case that does not fit fails alone, with the reason, before it is
// consulted.
#include <csv.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "batch/cases.h"
#include "batch/json_events.h"
#include "core/msg.h"
#include "platform/cp437.h"

using nlohmann::json;

struct CaseReader {
    int fd = -1;
    bool owns_fd = false;
    // Bytes read and not yet taken; the reader reads for itself so that it
    // knows when the next byte would have to be waited for.
    std::string buffer;
    size_t taken = 0;
    bool ended = false;
    int error = 0;
    void (*before_wait)(void*) = nullptr;
    void* before_wait_data = nullptr;
    std::string name; // as messages name the file
    CaseFormat format = CASES_JSONL;
    int line = 0;                             // lines (JSON Lines) or records (CSV) read
    uint64_t sequence = 0;                    // cases given so far
    std::unordered_map<std::string, int> ids; // id -> line it was first given on
    // CSV
    csv_parser parser{};
    bool parser_ready = false;
    bool input_ended = false;
    std::vector<std::string> header;
    std::vector<std::string> fields; // of the record being read
    size_t record_bytes = 0;         // of the record being read
    bool record_too_long = false;
    std::deque<std::vector<std::string>> records; // complete, not yet taken
    std::deque<bool> records_too_long;
};

namespace {

// Reads more input; false at its end. Before a read that would wait, the
// caller's before_wait runs (the results so far reach their reader).
bool fill(CaseReader* r) {
    if (r->ended) return false;
    if (r->taken == r->buffer.size()) {
        r->buffer.clear();
        r->taken = 0;
    }
    pollfd p{r->fd, POLLIN, 0};
    if (r->before_wait && poll(&p, 1, 0) == 0) r->before_wait(r->before_wait_data);
    char chunk[65536];
    for (;;) {
        // SIGINT may come just before a wait begins, when nothing would end
        // the wait: the wait is a poll of a tenth of a second, and the
        // interrupt is looked at before each.
        if (batch_was_interrupted()) {
            r->ended = true;
            return false;
        }
        const int ready = poll(&p, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        const ssize_t n = read(r->fd, chunk, sizeof chunk);
        if (n > 0) {
            r->buffer.append(chunk, size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) r->error = errno;
        r->ended = true;
        return false;
    }
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool valid_utf8(const std::string& text) {
    std::string ignored;
    return utf8_text_to_cp437(text, ignored);
}

// OBJECT|ATTRIBUTE split as an answers file splits it.
bool split_reference(const std::string& reference, AnswerLine* line) {
    const size_t bar = reference.find('|');
    line->object = trimmed(bar == std::string::npos ? reference : reference.substr(0, bar));
    line->attribute = bar == std::string::npos ? std::string() : trimmed(reference.substr(bar + 1));
    return !line->object.empty();
}

// A row of a case: its attribute, then the answer in the answers file's own
// syntax or in fields of its own.
std::string row_from_json(const json& row, AnswerLine* line) {
    if (!row.is_object()) return msg(Msg::case_row_not_object);
    const auto attribute = row.find("attribute");
    if (attribute == row.end() || !attribute->is_string() ||
        !split_reference(attribute->get<std::string>(), line))
        return msg(Msg::case_row_no_attribute);
    line->unknown = false;
    line->row = {REL_IS, std::string(), 1.0};
    if (const auto u = row.find("unknown"); u != row.end() && u->is_boolean() && u->get<bool>()) {
        line->unknown = true;
        return std::string();
    }
    const auto value = row.find("value");
    if (value == row.end() || !(value->is_string() || value->is_number()))
        return msg(Msg::case_row_no_value, attribute->get<std::string>());
    std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    if (const auto r = row.find("relation"); r != row.end()) {
        if (!r->is_string()) return msg(Msg::case_relation_not_text, attribute->get<std::string>());
        text = r->get<std::string>() + " " + text;
    }
    if (const auto c = row.find("certainty"); c != row.end()) {
        if (!c->is_number())
            return msg(Msg::case_certainty_not_number, attribute->get<std::string>());
        text += " @ " + c->dump();
    }
    bool unknown = false;
    if (!parse_answer(text, &unknown, &line->row) || unknown)
        return msg(Msg::case_answer_invalid, attribute->get<std::string>(), text);
    return std::string();
}

// The rows of "answers" or "facts": a list of rows, or an object from
// OBJECT|ATTRIBUTE to an answer ("[RELATION] VALUE [@ CERTAINTY]", "?"),
// a number, or a list of either.
std::string rows_from_json(const json& rows, std::vector<AnswerLine>* out) {
    if (rows.is_array()) {
        for (const json& row : rows) {
            AnswerLine line;
            if (std::string why = row_from_json(row, &line); !why.empty()) return why;
            out->push_back(std::move(line));
        }
        return std::string();
    }
    if (!rows.is_object()) return msg(Msg::case_answers_shape);
    for (const auto& [reference, answer] : rows.items()) {
        const json items = answer.is_array() ? answer : json::array({answer});
        for (const json& item : items) {
            AnswerLine line;
            if (!split_reference(reference, &line)) return msg(Msg::case_row_no_attribute);
            if (!item.is_string() && !item.is_number())
                return msg(Msg::case_row_no_value, reference);
            const std::string text = item.is_string() ? item.get<std::string>() : item.dump();
            if (!parse_answer(text, &line.unknown, &line.row))
                return msg(Msg::case_answer_invalid, reference, text);
            out->push_back(std::move(line));
        }
    }
    return std::string();
}

// The case's names and values in the knowledge base's own characters (code
// page 437), from the UTF-8 of the file; false when one has a character
// that the knowledge base cannot hold.
bool kb_texts(Case* c) {
    for (std::vector<AnswerLine>* rows : {&c->answers, &c->facts})
        for (AnswerLine& line : *rows)
            for (std::string* text : {&line.object, &line.attribute, &line.row.value}) {
                std::string converted;
                if (!json_text_in(*text, &converted)) return false;
                *text = std::move(converted);
            }
    return true;
}

// Checks every row against the knowledge base; the first that does not fit
// is the case's problem.
void check_rows(Case* c) {
    for (std::vector<AnswerLine>* rows : {&c->answers, &c->facts})
        for (const AnswerLine& line : *rows) {
            const Attribute* a = nullptr;
            std::string why = answer_line_problem(line, c->file, c->line, &a);
            if (!a) {
                const std::string name =
                    line.attribute.empty() ? line.object : line.object + "|" + line.attribute;
                why = msg(Msg::case_unknown_attribute, case_source(*c), name);
            }
            // The message names the place as an answers file's line; a CSV
            // case is a row.
            const std::string place =
                why.empty() ? std::string() : msg(Msg::case_file_line, c->file, c->line);
            if (!why.empty() && why.compare(0, place.size(), place) == 0)
                why.replace(0, place.size(), case_source(*c));
            if (!why.empty()) {
                c->problem = why;
                return;
            }
        }
}

void parse_json_case(const std::string& text, Case* c) {
    json value;
    try {
        value = json::parse(text);
    } catch (const json::parse_error& e) {
        // The library's text begins with its own tag, which says nothing to
        // the reader of the results.
        std::string what = e.what();
        if (const size_t tag = what.find("] "); what[0] == '[' && tag != std::string::npos)
            what.erase(0, tag + 2);
        c->problem = msg(Msg::case_not_json, case_source(*c), what);
        return;
    }
    if (!value.is_object()) {
        c->problem = msg(Msg::case_not_object, case_source(*c));
        return;
    }
    if (const auto id = value.find("id"); id != value.end()) {
        if (id->is_string())
            c->id = id->get<std::string>();
        else if (id->is_number_integer())
            c->id = id->dump();
        else {
            c->problem = msg(Msg::case_id_invalid, case_source(*c));
            return;
        }
    }
    for (const auto& [key, rows] : {std::pair{"answers", &c->answers}, {"facts", &c->facts}}) {
        const auto found = value.find(key);
        if (found == value.end()) continue;
        if (std::string why = rows_from_json(*found, rows); !why.empty()) {
            c->problem = case_source(*c) + ": " + why;
            return;
        }
    }
}

// One line of JSON Lines, without its end; false at the end of the input.
// A line over the bound is skipped to its end and reported.
bool next_text_line(CaseReader* r, std::string* line, bool* too_long) {
    line->clear();
    *too_long = false;
    bool any = false;
    for (;;) {
        if (r->taken == r->buffer.size() && !fill(r)) break;
        any = true;
        const char* start = r->buffer.data() + r->taken;
        const size_t left = r->buffer.size() - r->taken;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', left));
        const size_t piece = end ? size_t(end - start) : left;
        if (line->size() + piece > CASE_TEXT_MAX)
            *too_long = true;
        else
            line->append(start, piece);
        r->taken += piece + (end ? 1 : 0);
        if (end) break;
    }
    if (!any) return false;
    ++r->line;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (*too_long) line->clear();
    return true;
}

void csv_field(void* text, size_t length, void* data) {
    CaseReader* r = static_cast<CaseReader*>(data);
    r->record_bytes += length + 1;
    if (r->record_bytes > CASE_TEXT_MAX) {
        r->record_too_long = true;
        r->fields.clear();
        return;
    }
    r->fields.emplace_back(static_cast<const char*>(text), length);
}

void csv_record(int, void* data) {
    CaseReader* r = static_cast<CaseReader*>(data);
    r->records.push_back(std::move(r->fields));
    r->records_too_long.push_back(r->record_too_long);
    r->fields.clear();
    r->record_bytes = 0;
    r->record_too_long = false;
}

// The next CSV record; false at the end of the input or when the input is
// not CSV (*why says so).
bool next_csv_record(CaseReader* r, std::vector<std::string>* record, bool* too_long,
                     std::string* why) {
    while (r->records.empty() && !r->input_ended) {
        if (r->taken == r->buffer.size() && !fill(r)) {
            r->input_ended = true;
            if (csv_fini(&r->parser, csv_field, csv_record, r) != 0) {
                *why = msg(Msg::case_csv_unreadable, r->name, csv_strerror(csv_error(&r->parser)));
                return false;
            }
            break;
        }
        const size_t n = r->buffer.size() - r->taken;
        if (csv_parse(&r->parser, r->buffer.data() + r->taken, n, csv_field, csv_record, r) != n) {
            *why = msg(Msg::case_csv_unreadable, r->name, csv_strerror(csv_error(&r->parser)));
            r->input_ended = true;
            return false;
        }
        r->taken = r->buffer.size();
    }
    if (r->records.empty()) return false;
    *record = std::move(r->records.front());
    *too_long = r->records_too_long.front();
    r->records.pop_front();
    r->records_too_long.pop_front();
    ++r->line;
    return true;
}

bool is_id_column(const std::string& name) {
    const std::string t = trimmed(name);
    return t.size() == 2 && std::tolower((unsigned char)t[0]) == 'i' &&
           std::tolower((unsigned char)t[1]) == 'd';
}

// A column "OBJECT|ATTRIBUTE@certainty" gives the certainty of the answer
// in the column of that attribute.
bool certainty_column(const std::string& name, std::string* of) {
    static const std::string suffix = "@certainty";
    const std::string t = trimmed(name);
    if (t.size() <= suffix.size() || t.compare(t.size() - suffix.size(), suffix.size(), suffix))
        return false;
    *of = trimmed(t.substr(0, t.size() - suffix.size()));
    return true;
}

void csv_case(const CaseReader* r, const std::vector<std::string>& record, Case* c) {
    for (const std::string& field : record)
        if (!valid_utf8(field)) {
            c->problem = msg(Msg::case_not_utf8, case_source(*c));
            return;
        }
    for (size_t i = 0; i < record.size() && i < r->header.size(); ++i)
        if (is_id_column(r->header[i])) c->id = trimmed(record[i]);
    if (record.size() != r->header.size()) {
        c->problem =
            msg(Msg::case_field_count, case_source(*c), int(record.size()), int(r->header.size()));
        return;
    }
    for (size_t i = 0; i < record.size(); ++i) {
        const std::string& column = r->header[i];
        std::string of;
        if (is_id_column(column) || certainty_column(column, &of)) continue;
        const std::string text = trimmed(record[i]);
        if (text.empty()) continue;
        AnswerLine line;
        if (!split_reference(column, &line)) continue;
        std::string answer = text;
        for (size_t k = 0; k < record.size(); ++k)
            if (certainty_column(r->header[k], &of) && of == trimmed(column) &&
                !trimmed(record[k]).empty())
                answer += " @ " + trimmed(record[k]);
        if (!parse_answer(answer, &line.unknown, &line.row)) {
            c->problem =
                case_source(*c) + ": " + msg(Msg::case_answer_invalid, trimmed(column), answer);
            return;
        }
        c->answers.push_back(std::move(line));
    }
}

} // namespace

CaseReader* case_reader_open(const std::string& path, int format, std::string* why) {
    CaseReader* r = new CaseReader;
    r->ids.reserve(1 << 16);
    if (path == "-") {
        r->fd = 0;
        r->name = msg(Msg::standard_input);
    } else {
        r->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        r->owns_fd = true;
        r->name = path;
        if (r->fd < 0) {
            *why = msg(Msg::file_unreadable, path, std::strerror(errno));
            delete r;
            return nullptr;
        }
    }
    if (format < 0) {
        const size_t dot = path.rfind('.');
        std::string suffix = dot == std::string::npos ? "" : path.substr(dot);
        for (char& ch : suffix)
            ch = char(std::tolower((unsigned char)ch));
        if (suffix == ".csv")
            format = CASES_CSV;
        else if (path == "-") {
            // The first character that is not blank tells: a JSON object or
            // a CSV header.
            size_t at = 0;
            while ((at < r->buffer.size() || fill(r)) && std::isspace((unsigned char)r->buffer[at]))
                ++at;
            format = at < r->buffer.size() && r->buffer[at] == '{' ? CASES_JSONL : CASES_CSV;
        } else
            format = CASES_JSONL;
    }
    r->format = CaseFormat(format);
    if (r->format == CASES_CSV) {
        csv_init(&r->parser, CSV_STRICT | CSV_STRICT_FINI);
        r->parser_ready = true;
        bool too_long = false;
        if (!next_csv_record(r, &r->header, &too_long, why) || too_long) {
            if (why->empty()) *why = msg(Msg::case_no_header, r->name);
            case_reader_close(r);
            return nullptr;
        }
    }
    return r;
}

void case_reader_before_wait(CaseReader* r, void (*fn)(void*), void* data) {
    r->before_wait = fn;
    r->before_wait_data = data;
}

bool case_reader_ready(const CaseReader* r) {
    if (r->ended || r->taken < r->buffer.size() || !r->records.empty()) return true;
    pollfd p{r->fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

int case_reader_fd(const CaseReader* r) {
    return r->ended ? -1 : r->fd;
}

bool case_reader_interrupted(const CaseReader* r) {
    return r->ended && !r->error && batch_was_interrupted();
}

bool case_reader_next_raw(CaseReader* r, RawCase* raw, std::string* why) {
    raw->fields.clear();
    raw->too_long = false;
    if (r->format == CASES_JSONL) {
        raw->fields.emplace_back();
        for (;;) {
            if (!next_text_line(r, &raw->fields[0], &raw->too_long)) {
                if (r->error) *why = msg(Msg::file_unreadable, r->name, std::strerror(r->error));
                return false;
            }
            if (raw->too_long || !trimmed(raw->fields[0]).empty()) break;
        }
    } else {
        for (;;) {
            if (!next_csv_record(r, &raw->fields, &raw->too_long, why)) return false;
            // A row of empty fields (an empty line) is no case.
            bool empty = !raw->too_long;
            for (const std::string& f : raw->fields)
                empty = empty && trimmed(f).empty();
            if (!empty) break;
        }
    }
    raw->line = r->line;
    raw->sequence = r->sequence++;
    return true;
}

void case_from_raw(const CaseReader* r, const RawCase& raw, Case* c) {
    *c = Case{};
    c->sequence = raw.sequence;
    c->line = raw.line;
    c->file = r->name;
    c->csv = r->format == CASES_CSV;
    if (raw.too_long)
        c->problem = msg(Msg::case_too_long, case_source(*c), int(CASE_TEXT_MAX));
    else if (r->format == CASES_JSONL)
        parse_json_case(raw.fields[0], c);
    else
        csv_case(r, raw.fields, c);
    if (c->id.empty()) c->id = std::to_string(c->line);
    if (c->problem.empty() && !kb_texts(c))
        c->problem = msg(Msg::case_character_unstorable, case_source(*c));
    if (c->problem.empty()) check_rows(c);
}

std::string case_place(const CaseReader* r, int line) {
    return msg(r->format == CASES_JSONL ? Msg::case_file_line : Msg::case_file_row, r->name, line);
}

std::string case_source(const Case& c) {
    return msg(c.csv ? Msg::case_file_row : Msg::case_file_line, c.file, c.line);
}

std::string case_reader_identity(CaseReader* r, const std::string& id, int line) {
    const auto [it, fresh] = r->ids.emplace(id, line);
    return fresh ? std::string() : msg(Msg::case_id_duplicate, case_place(r, line), id, it->second);
}

bool case_reader_next(CaseReader* r, Case* c, std::string* why) {
    RawCase raw;
    if (!case_reader_next_raw(r, &raw, why)) return false;
    case_from_raw(r, raw, c);
    if (c->problem.empty()) c->problem = case_reader_identity(r, c->id, c->line);
    return true;
}

CaseFormat case_reader_format(const CaseReader* r) {
    return r->format;
}

void case_reader_close(CaseReader* r) {
    if (!r) return;
    if (r->parser_ready) csv_free(&r->parser);
    if (r->owns_fd && r->fd >= 0) close(r->fd);
    delete r;
}
