// The expression parser and renderer on any text: parse, render, parse the
// rendering again, check, and release, with and without the creation of
// missing attributes. The references a check finds missing are found
// without making anything, and once they are made the text parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/pool.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int runs = 0;
    // A fresh knowledge base now and then keeps the pools small.
    if (runs++ % 1000 == 0) {
        pools_reset();
        kb_new();
    }
    if (size == 0) return 0;
    options.confirm_creation = data[0] & 1; // no dialogs: a confirmation refuses
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t records = kb_count_attributes() + kb_count_objects() + kb_count_words();
    std::vector<MissingReference> missing;
    const bool makeable = expression_missing_references(text, &missing);
    if (kb_count_attributes() + kb_count_objects() + kb_count_words() != records) std::abort();
    if (makeable && (data[0] & 2)) {
        for (const MissingReference& m : missing)
            if (!attribute_make(m.object.c_str(), m.attribute.c_str())) std::abort();
        List* made = list_create();
        if (!parse_expression(made, text)) std::abort();
        release_expression(made);
    }
    List* first = list_create();
    parse_expression(first, text);
    const std::string rendered = render_expression(first);
    char bounded[16] = "";
    render_expression(bounded, sizeof bounded, first);
    if (rendered.compare(0, 15, bounded) != 0) std::abort();
    List* second = list_create();
    parse_expression(second, rendered);
    render_expression(second);
    release_expression(first);
    release_expression(second);
    check_expression_text(text.c_str());
    discard_pending_words();
    return 0;
}
