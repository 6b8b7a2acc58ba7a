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

void csv_row(FILE* out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) std::fputc(',', out);
        csv_fwrite(out, fields[i].data(), fields[i].size());
    }
    std::fputc('\n', out);
}

} // namespace

// Workers send their results in a compact form of their own, relations as
// codes, so nothing is looked up twice.
std::string case_result_to_json(const CaseResult& r) {
    json goals = json::array();
    for (const CaseAttribute& a : r.goals) {
        json values = json::array();
        for (const CaseValue& v : a.values)
            values.push_back({v.relation, v.value, v.certainty});
        goals.push_back({a.reference, std::move(values)});
    }
    return dumped(json{r.sequence, r.id, int(r.status), r.reason, std::move(goals)});
}

bool case_result_from_json(const std::string& text, CaseResult* out) {
    *out = CaseResult{};
    try {
        const json j = json::parse(text);
        out->sequence = j.at(0).get<uint64_t>();
        out->id = j.at(1).get<std::string>();
        const int status = j.at(2).get<int>();
        if (status < CASE_DONE || status > CASE_INTERRUPTED) return false;
        out->status = CaseStatus(status);
        out->reason = j.at(3).get<std::string>();
        for (const json& g : j.at(4)) {
            CaseAttribute a{g.at(0).get<std::string>(), {}};
            for (const json& v : g.at(1))
                a.values.push_back(
                    {v.at(0).get<uint16_t>(), v.at(1).get<std::string>(), v.at(2).get<double>()});
            out->goals.push_back(std::move(a));
        }
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

CaseWriter* case_writer_open(FILE* out, CaseFormat format,
                             const std::vector<std::string>& columns) {
    CaseWriter* w = new CaseWriter{out, format, columns};
    if (format == CASES_CSV) {
        std::vector<std::string> header = {"id", "status", "reason"};
        header.insert(header.end(), columns.begin(), columns.end());
        csv_row(out, header);
    }
    return w;
}

void case_writer_put(CaseWriter* w, const CaseResult& r) {
    if (w->format == CASES_JSONL) {
        const std::string line = dumped(result_json(r));
        std::fwrite(line.data(), 1, line.size(), w->out);
        std::fputc('\n', w->out);
        return;
    }
    std::vector<std::string> row = {r.id, STATUS_NAMES[r.status], r.reason};
    // The columns are the goal attributes in report order, which every case
    // that was consulted gives alike.
    for (size_t i = 0; i < w->columns.size(); ++i)
        row.push_back(i < r.goals.size() ? cell_of(r.goals[i]) : std::string());
    csv_row(w->out, row);
}

void flush_results(void* writer) {
    std::fflush(static_cast<CaseWriter*>(writer)->out);
}

void case_writer_close(CaseWriter* w) {
    if (!w) return;
    std::fflush(w->out);
    delete w;
}
