// The actions that read and write files and set options.
#include <cerrno>
#include <cstring>

#include "batch/batch.h"
#include "batch/batch_dialogs.h"
#include "batch/input_files.h"
#include "core/msg.h"
#include "expr/keywords.h"
#include "expr/option_words.h"
#include "kbfile/facts.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "kbfile/save_file.h"
#include "model/kb.h"
#include "model/options.h"

namespace {

int read_facts(const std::string& path) {
    FactsLoadResult result;
    batch_warning_file(path);
    facts_load(path, &result);
    batch_warning_file("");
    if (batch_was_interrupted()) return BATCH_ABORTED;
    if (!result.opened) {
        const std::string problem = input_file_problem(path);
        batch_error(
            msg(Msg::file_unreadable, path, problem.empty() ? std::strerror(EIO) : problem));
        return BATCH_INPUT;
    }
    if (!result.readable) return BATCH_INPUT;
    // Facts for attributes this knowledge base lacks were reported as
    // skipped and the others kept, so the run goes on.
    return BATCH_OK;
}

// The words a keyword table offers, "a/b/c", less the code `skip`.
std::string choices_of(const KeywordTable& table, int skip = -1) {
    std::string out;
    for (int i = 0; i < table.count; ++i) {
        if (table.rows[i].code == skip) continue;
        if (!out.empty()) out += "/";
        out += table.rows[i].name;
    }
    return out;
}

// After a setting that is not one: every option with the values it takes.
void list_options() {
    batch_error_detail(msg(Msg::options_heading));
    for (const OptionInfo& o : OPTION_TABLE) {
        const std::string values = o.kind == OPTION_YES_NO          ? choices_of(YesNo)
                                   : o.kind == OPTION_FORWARD_ORDER ? choices_of(ForwardOrder)
                                   : o.kind == OPTION_COMBINING
                                       ? choices_of(CombiningMethods, COMBINE_INHERITED)
                                       : msg(Msg::option_number_from_zero);
        batch_error_detail(msg(Msg::option_line, o.name, int(o.tag), values));
    }
}

int set_option(const std::string& setting) {
    const size_t equals = setting.find('=');
    if (equals == std::string::npos ||
        !option_set_from_text(setting.substr(0, equals), setting.substr(equals + 1))) {
        batch_error(msg(Msg::not_option_setting, setting));
        list_options();
        return BATCH_USAGE;
    }
    kb.kb_modified = true;
    return BATCH_OK;
}

// A save through the writer, which gives only success: the system's reason
// for a failure is the errno its failing call left.
int save(bool (*write)(const std::string&), const std::string& path, SaveKind kind) {
    batch_warning_file(path);
    errno = 0;
    const bool saved = write(path);
    const int error = errno;
    batch_warning_file("");
    if (saved) return BATCH_OK;
    if (batch_was_interrupted()) return BATCH_ABORTED;
    batch_error(save_failure_text(kind, path, error));
    return BATCH_OUTPUT;
}

int save_facts(const std::string& path) {
    return save(facts_save, path, SAVE_FACTS);
}

int save_kb(const std::string& path) {
    if (!kb_keep_damaged_file(path)) return BATCH_OUTPUT;
    return save(kb_save, path, SAVE_KB);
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
