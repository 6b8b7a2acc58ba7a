// Files a knowledge base names (the texts and pictures of TEXT and SHOW
// actions, the information texts of attributes) and the external functions
// it calls, looked for as the program looks for them when it needs them.
#include <cstdio>
#include <set>

#include "checks/check_context.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "model/names.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

bool file_found(const std::string& name) {
    std::string path = name;
    FILE* f = open_on_search_path_or_synonyms(&path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void named_file(const std::string& name, const FindingRecord& user,
                std::vector<Finding>* findings) {
    if (name.empty() || file_found(name)) return;
    add_finding(findings, FINDING_DEFICIENCY, SEVERITY_WARNING, {user},
                msg(2435, name, record_text(user)));
}

} // namespace

void check_named_files(const CheckContext& context, std::vector<Finding>* findings) {
    for (const Rule* r : context.rules) {
        std::set<std::string> named;
        for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (const Clause* c : items<const Clause>(rule_clause_list(r, which))) {
                const Word* w = clause_word(c);
                if ((c->relation == REL_TEXT || c->relation == REL_SHOW) && w &&
                    named.insert(word_text(w)).second)
                    named_file(word_text(w), rule_record(r), findings);
            }
    }
    for (const Attribute* a : context.attributes)
        named_file(word_text(attribute_info_text(a)), attribute_record(a), findings);
    for (const auto& [name, user] : context.external_functions) {
        std::string path;
        if (names_equal(name.c_str(), RUN_GUEST_NAME) || find_guest_program(name, &path)) continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_WARNING, {user},
                    msg(2436, name, record_text(user)));
    }
}
