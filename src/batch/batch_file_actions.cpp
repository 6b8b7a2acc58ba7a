// The actions that read and write files and set options.
#include "batch/batch.h"
#include "core/msg.h"
#include "expr/option_words.h"
#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"

namespace {

int read_facts(const std::string& path) {
    FactsLoadResult result;
    facts_load(path, &result);
    if (!result.opened) {
        batch_error(msg(2067, path));
        return BATCH_INPUT;
    }
    if (!result.readable) return BATCH_INPUT;
    // Facts for attributes this knowledge base lacks were reported (409)
    // and the others kept, so the run goes on.
    return BATCH_OK;
}

int set_option(const std::string& setting) {
    const size_t equals = setting.find('=');
    if (equals == std::string::npos ||
        !option_set_from_text(setting.substr(0, equals), setting.substr(equals + 1))) {
        batch_error(msg(2054, setting));
        return BATCH_USAGE;
    }
    kb.kb_modified = true;
    return BATCH_OK;
}

int save_facts(const std::string& path) {
    if (facts_save(path)) return BATCH_OK;
    batch_error(msg(427));
    return BATCH_OUTPUT;
}

int save_kb(const std::string& path) {
    if (kb_save(path)) return BATCH_OK;
    batch_error(msg(425));
    return BATCH_OUTPUT;
}

const BatchAction FILE_ACTIONS[] = {
    {"--facts", "FILE", "read the values held in a fact file", read_facts},
    {"--option", "NAME=VALUE",
     "set an inference option, by name or tag, to a value as the status report "
     "shows it (trace_inference=yes, 606=rule); a wrong setting lists them all",
     set_option},
    {"--save-facts", "FILE", "save the values to FILE", save_facts},
    {"--save-kb", "FILE", "save the knowledge base to FILE", save_kb},
};

} // namespace

extern const BatchActionTable batch_file_actions = {FILE_ACTIONS,
                                                    sizeof FILE_ACTIONS / sizeof FILE_ACTIONS[0]};
