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
    if (!word) return;
    report_line(out, word_text(word));
    for (const Rule* rule : items<const Rule>(word->clause_users)) {
        report_line(out, msg(Msg::word_value_in_rule, int(rule->label)) + rule_name(rule));
    }
    for (const Rule* r : items<const Rule>(word_list(word, TAG_RULE_USERS)))
        report_line(out, msg(Msg::word_rule_name, int(r->label)));
    attribute_users(out, word->attribute_names, Msg::word_attribute_name);
    attribute_users(out, word->value_users, Msg::word_attribute_value);
    for (const Object* o : items<const Object>(word->object_names))
        report_line(out, msg(Msg::word_object_name, object_name(o)));
    attribute_users(out, word_list(word, TAG_WORD_EXPRESSION_USERS), Msg::word_used_in_expression);
    attribute_users(out, word_list(word, TAG_INFO_USERS), Msg::word_info_file_of);
    attribute_users(out, word_list(word, TAG_QUESTION_USERS), Msg::word_question_of);
    const std::vector<std::string> synonyms = word_synonym_texts(word);
    if (!synonyms.empty()) {
        report_line(out, msg(Msg::word_synonyms));
        for (const std::string& other : synonyms)
            report_line(out, std::string(8, ' ') + other);
    }
}
