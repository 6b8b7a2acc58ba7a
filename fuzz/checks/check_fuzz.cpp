// The checks on whatever loads as a knowledge base: they end, and every
// finding names records the base holds and says what to do.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "checks/checks.h"
#include "core/msg.h"
#include "core/pool.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

// Each tag has its own finder, so the number is looked up only among records of that kind. A tag
// outside these five counts as absent, which makes a finding that carries one abort the run.
bool exists(const FindingRecord& r) {
    switch (r.kind) {
    case TAG_RULE:
        return rule_find(r.number);
    case TAG_ATTRIBUTE:
        return attribute_find(r.number);
    case TAG_OBJECT:
        return object_find(r.number);
    case TAG_WORD:
        return word_find(r.number);
    case TAG_GOAL:
        return goal_find(r.number);
    default:
        return false;
    }
}

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    // The base is global, so it is emptied before each input; a record left from the last one
    // could make exists() true for a number this base lacks.
    pools_reset();
    kb_new();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Bytes refused by the loader are no failure: the run ends here, before the checks.
    if (kb_load_bytes(bytes, nullptr) != KB_LOADED) return 0;
    std::vector<Finding> findings;
    check_knowledge_base(&findings);
    for (const Finding& f : findings) {
        require(!f.advice.empty(), "a finding says nothing");
        for (const FindingRecord& r : f.records)
            require(exists(r), "a finding names a record the base does not hold");
        require(finding_lines(f).size() == 2, "a finding is not two lines");
    }
    return 0;
}
