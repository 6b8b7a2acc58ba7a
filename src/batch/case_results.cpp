// The results of cases: a JSON object a line (the id, the status, each
// goal's values with relation and certainty, or the reason it failed), or
// a CSV row with a column for each goal attribute.
#include <csv.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/cases.h"
#include "batch/json_events.h"
#include "expr/keywords.h"

using nlohmann::json;

struct CaseWriter {
    FILE* out;
    CaseFormat format;
    std::vector<std::string> columns;
};

namespace {

const char* const STATUS_NAMES[] = {"done", "failed", "interrupted"};

std::string dumped(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The result's JSON, built as text: the library writes each text and
// number, so every escape is its own, and no tree is made for a line that
// is written at once.
std::string result_json(const CaseResult& r) {
    std::string out =
        "{\"id\":" + dumped(json(r.id)) + ",\"status\":\"" + STATUS_NAMES[r.status] + "\"";
    if (r.status != CASE_DONE)
        return out + ",\"reason\":" + dumped(json(json_text(r.reason))) + "}";
    out += ",\"goals\":[";
    for (size_t g = 0; g < r.goals.size(); ++g) {
        if (g) out += ',';
        out += "{\"attribute\":" + dumped(json(json_text(r.goals[g].reference))) + ",\"values\":[";
        for (size_t i = 0; i < r.goals[g].values.size(); ++i) {
            const CaseValue& v = r.goals[g].values[i];
            if (i) out += ',';
            out += "{\"relation\":" + dumped(json(keyword_name(Relations, v.relation))) +
                   ",\"value\":" + dumped(json(json_text(v.value))) +
                   ",\"certainty\":" + json(v.certainty).dump() + "}";
        }
        out += "]}";
    }
    out += "]";
    if (!r.explanations.empty()) {
        out += ",\"explanations\":[";
        for (size_t i = 0; i < r.explanations.size(); ++i)
            out += (i ? "," : "") + r.explanations[i];
        out += "]";
    }
    return out + "}";
}

// A goal's values in one cell, in the answers file's syntax; a plain value
// stands alone.
std::string cell_of(const CaseAttribute& a) {
    std::string cell;
    for (const CaseValue& v : a.values) {
        if (!cell.empty()) cell += "; ";
        if (v.relation != REL_IS) cell += std::string(keyword_name(Relations, v.relation)) + " ";
        cell += json_text(v.value);
        if (v.certainty != 1.0) {
            char c[32];
            std::snprintf(c, sizeof c, " @ %.2f", v.certainty);
            cell += c;
        }
    }
    return cell;
}

// A CSV row, its fields quoted by libcsv.
std::string csv_row(const std::vector<std::string>& fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) row += ',';
        const size_t room = fields[i].size() * 2 + 2;
        const size_t at = row.size();
        row.resize(at + room);
        row.resize(at + csv_write(row.data() + at, room, fields[i].data(), fields[i].size()));
    }
    return row + "\n";
}

} // namespace

CaseWriter* case_writer_open(FILE* out, CaseFormat format,
                             const std::vector<std::string>& columns) {
    CaseWriter* w = new CaseWriter{out, format, columns};
    if (format == CASES_CSV) {
        std::vector<std::string> header = {"id", "status", "reason"};
        for (const std::string& c : columns)
            header.push_back(json_text(c));
        case_writer_put_text(w, csv_row(header));
    }
    return w;
}

std::string case_result_text(const CaseWriter* w, const CaseResult& r) {
    if (w->format == CASES_JSONL) return result_json(r) + "\n";
    std::vector<std::string> row = {r.id, STATUS_NAMES[r.status], json_text(r.reason)};
    // The columns are the goal attributes in report order, which every case
    // that was consulted gives alike.
    for (size_t i = 0; i < w->columns.size(); ++i)
        row.push_back(i < r.goals.size() ? cell_of(r.goals[i]) : std::string());
    return csv_row(row);
}

void case_writer_put_text(CaseWriter* w, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), w->out);
}

void case_writer_put(CaseWriter* w, const CaseResult& r) {
    case_writer_put_text(w, case_result_text(w, r));
}

void flush_results(void* writer) {
    std::fflush(static_cast<CaseWriter*>(writer)->out);
}

void case_writer_close(CaseWriter* w) {
    if (!w) return;
    std::fflush(w->out);
    delete w;
}
