/*
 * Runs the readers and writers of knowledge bases and facts against each other: what loads is
 * written to memory, loaded into a new base and, except for facts, written again and compared. The
 * current base is global, so a load is preceded by fresh() or small_kb(), and written() saves
 * whatever base is current at that moment. Input that a reader refuses ends the run quietly, while
 * a broken promise goes through require(), which prints its reason and aborts.
 */
#include "kb_fuzz_inputs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/pool.h"
#include "engine/consult_io.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "kbfile/kbs_file.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/words.h"
#include "platform/services.h"

namespace {

void fresh() {
    pools_reset();
    kb_new();
}

// The bytes a writer gives for the current knowledge base ("" on failure).
std::string written(bool (*write)(FILE*)) {
    // data and size are settled only once the stream is closed, so fclose() comes before the copy.
    // The buffer is the caller's to free, also when the writer failed.
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f) return {};
    const bool ok = write(f);
    std::fclose(f);
    std::string bytes = ok ? std::string(data, size) : std::string();
    std::free(data);
    return bytes;
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// A consultation that answers by turns "yes" (0.8), Unknown and "no", runs
// nothing and stops after a bounded number of rules tried.
constexpr int RULES_TRIED_MAX = 2000;
int keep_going_calls = 0;
int questions = 0;

// The answer depends only on the count of questions, which consult() sets back to 0, so a failing
// input gets the same answers when it is replayed.
int fuzz_ask(void*, Goal*, const List*, std::vector<AnswerRow>* rows) {
    switch (questions++ % 3) {
    case 0:
        rows->push_back({REL_IS, "yes", 0.8});
        return ASK_ACCEPTED;
    case 1:
        return ASK_UNKNOWN;
    default:
        rows->push_back({REL_IS_NOT, "no", 1.0});
        return ASK_ACCEPTED;
    }
}
// Calls 1 to 2000 return true, call 2001 and those after it false, until consult() resets the
// count.
bool fuzz_keep_going(void*) {
    return ++keep_going_calls <= RULES_TRIED_MAX;
}

const ConsultationIO FUZZ_IO = {.ask = fuzz_ask};
// The Esc check of inference is the dialogs' one.
const KbDialogs FUZZ_DIALOGS = {.keep_going = fuzz_keep_going};

void consult() {
    Services record = services_with(&Services::consultation, &FUZZ_IO);
    record.dialogs = {&FUZZ_DIALOGS};
    const ServicesScope scope(record);
    keep_going_calls = 0;
    questions = 0;
    attempt_all_command();
    // Forward chaining gets a full allowance of its own; with the count left used up, its first
    // check would already say stop. questions is not reset, so the cycle of answers carries on.
    keep_going_calls = 0;
    forwardchain_command();
}

// An applicant with a few attributes, for facts to name.
void small_kb() {
    fresh();
    Object* o = object_new();
    object_set_name(o, "applicant");
    for (const char* name : {"income", "debt", "", "size"}) {
        Attribute* a = attribute_new(o);
        if (*name) attribute_set_name(a, name);
    }
}

} // namespace

void fuzz_kb_reader(const uint8_t* data, size_t size) {
    fresh();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (kb_load_bytes(bytes, nullptr) != KB_LOADED) return;
    const std::string first = written(kb_write_stream);
    if (first.empty()) return; // a text holding the separator refuses the save
    fresh();
    require(kb_load_bytes(first, nullptr) == KB_LOADED, "a saved file does not load");
    require(!kb.missing_references, "a saved file has missing references");
    // Output is compared with output, not with the input, since a file may load without being laid
    // out as the writer does it.
    require(written(kb_write_stream) == first, "saving again gives other bytes");
    // What a consultation finds saves and loads back as well.
    consult();
    const std::string consulted = written(kb_write_stream);
    if (consulted.empty()) return;
    fresh();
    require(kb_load_bytes(consulted, nullptr) == KB_LOADED, "a consulted file does not load");
    require(!kb.missing_references, "a consulted file has missing references");
    require(written(kb_write_stream) == consulted, "saving a consulted file again differs");
}

void fuzz_kbs_reader(const uint8_t* data, size_t size) {
    fresh();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    KbsDiagnostics d;
    if (!kbs_load_bytes(bytes, &d)) {
        require(!d.errors.empty(), "a text that does not load gives no error");
        require(d.errors.size() <= KBS_ERRORS_MAX, "more errors than the bound");
        // The text is dropped; the call only puts the error formatter through whatever errors the
        // input gave.
        kbs_errors_text("fuzz.kbs", d);
        return;
    }
    const std::string text = kbs_text();
    fresh();
    require(kbs_load_bytes(text, &d), "a written text does not load");
    require(!kb.missing_references, "a written text has missing references");
    require(kbs_text() == text, "writing a text again gives another text");
    // Through a .kb and back (comments inside a record move before it).
    const bool commented = !kb.comments.empty();
    const std::string kb_bytes = written(kb_write_stream);
    if (kb_bytes.empty()) return;
    fresh();
    require(kb_load_bytes(kb_bytes, nullptr) == KB_LOADED, "the .kb of a text does not load");
    // A text with comments need only load from the .kb; one without must also come back the same.
    require(commented || kbs_text() == text, "a text through a .kb comes back otherwise");
}

void fuzz_fact_reader(const uint8_t* data, size_t size) {
    small_kb();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!facts_load_bytes(bytes, nullptr).readable) return;
    const std::string saved = written(facts_write_stream);
    if (saved.empty()) return;
    small_kb();
    const FactsLoadResult again = facts_load_bytes(saved, nullptr);
    // The first read may name attributes the base lacks, but the saved facts may not: small_kb()
    // builds the same base both times.
    require(again.readable && again.missing == 0, "saved facts do not read back");
}
