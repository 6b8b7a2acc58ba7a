// The results of cases: a JSON object a line (the id, the status, each
// goal's values with relation and certainty, or the reason it failed), or
// a CSV row with a column for each goal attribute.
#include <csv.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "batch/cases.h"
#include "expr/keywords.h"

using nlohmann::json;
// Results keep their keys in the order written: the id first.
using nlohmann::ordered_json;

struct CaseWriter {
    FILE* out;
    CaseFormat format;
    std::vector<std::string> columns;
};

namespace {

const char* const STATUS_NAMES[] = {"done", "failed", "interrupted"};

template <class Json> std::string dumped(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ordered_json result_json(const CaseResult& r) {
    ordered_json j = {{"id", r.id}, {"status", STATUS_NAMES[r.status]}};
    if (r.status != CASE_DONE) {
        j["reason"] = r.reason;
        return j;
    }
    ordered_json goals = ordered_json::array();
    for (const CaseAttribute& a : r.goals) {
        ordered_json values = ordered_json::array();
        for (const CaseValue& v : a.values)
            values.push_back({{"relation", keyword_name(Relations, v.relation)},
                              {"value", v.value},
                              {"certainty", v.certainty}});
        goals.push_back({{"attribute", a.reference}, {"values", std::move(values)}});
    }
    j["goals"] = std::move(goals);
    return j;
}

// A goal's values in one cell, in the answers file's syntax; a plain value
// stands alone.
std::string cell_of(const CaseAttribute& a) {
    std::string cell;
    for (const CaseValue& v : a.values) {
        if (!cell.empty()) cell += "; ";
        if (v.relation != REL_IS) cell += std::string(keyword_name(Relations, v.relation)) + " ";
        cell += v.value;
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
        header.insert(header.end(), columns.begin(), columns.end());
        case_writer_put_text(w, csv_row(header));
    }
    return w;
}

std::string case_result_text(const CaseWriter* w, const CaseResult& r) {
    if (w->format == CASES_JSONL) return dumped(result_json(r)) + "\n";
    std::vector<std::string> row = {r.id, STATUS_NAMES[r.status], r.reason};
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
