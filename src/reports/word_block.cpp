/*
 * Writes the report block of one word: its text, a line for each rule, attribute or object found
 * in its where-used lists, then its synonyms. The lists come in a fixed order, and each has its
 * own message number, so the wording of a line tells which kind of use it stands for. Output goes
 * through report_line.
 */
#include "core/msg.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "reports/blocks.h"

namespace {

// Lines for the attributes of one where-used list, by a message that takes
// the object's and the attribute's names.
void attribute_users(ReportFile* out, const List* users, int message) {
    for (const Attribute* a : items<const Attribute>(users)) {
        report_line(out, msg(message, object_name(a->owner), attribute_name(a)));
    }
}

} // namespace

void write_word_block(ReportFile* out, const Word* word) {
    // A null word writes nothing, not even a blank line.
    if (!word) return;
    report_line(out, word_text(word));
    for (const Rule* rule : items<const Rule>(word->clause_users)) {
        report_line(out, msg(1029, int(rule->label)) + rule_name(rule));
    }
    for (const Rule* r : items<const Rule>(word_list(word, TAG_RULE_USERS)))
        report_line(out, msg(1063, int(r->label)));
    attribute_users(out, word->attribute_names, 1030);
    attribute_users(out, word->value_users, 1031);
    for (const Object* o : items<const Object>(word->object_names))
        report_line(out, msg(1033, object_name(o)));
    attribute_users(out, word_list(word, TAG_WORD_EXPRESSION_USERS), 1012);
    attribute_users(out, word_list(word, TAG_INFO_USERS), 1014);
    attribute_users(out, word_list(word, TAG_QUESTION_USERS), 1102);
    const std::vector<std::string> synonyms = word_synonym_texts(word);
    // The heading is written only when synonyms follow it, each indented by eight spaces.
    if (!synonyms.empty()) {
        report_line(out, msg(1035));
        for (const std::string& other : synonyms)
            report_line(out, std::string(8, ' ') + other);
    }
}
