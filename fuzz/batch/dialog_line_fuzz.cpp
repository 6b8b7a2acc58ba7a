// A line of the JSON dialogue, whatever it holds: it is read as an answer
// or refused with its reason, never thrown over, and what is taken is what
// the attribute can keep (relations of comparison, certainties from 0 to 1,
// values that are not empty). The first byte picks whether the attribute
// takes numbers only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/dialog.h"
#include "core/pool.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Attribute* a = nullptr;
    if (!a) {
        pools_reset();
        kb_new();
        a = attribute_make("specimen", "covering");
        if (!a) std::abort();
    }
    if (size == 0) return 0;
    property_set_flag(a, PROP_NUMERIC_ONLY, true, data[0] & 1);
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<AnswerRow> rows;
    std::string problem, request;
    switch (dialog_read_line(line, a, 1, &rows, &problem, &request)) {
    case DIALOG_BAD:
        if (problem.empty() || !rows.empty()) std::abort();
        break;
    case DIALOG_ROWS:
        if (rows.empty()) std::abort();
        for (const AnswerRow& r : rows)
            if (r.relation > REL_IS_NOT || !(r.certainty >= 0 && r.certainty <= 1) ||
                r.value.find_first_not_of(' ') == std::string::npos)
                std::abort();
        break;
    case DIALOG_REQUEST:
        if (request != "why" && request != "how" && request != "info") std::abort();
        break;
    default:
        break;
    }
    return 0;
}
