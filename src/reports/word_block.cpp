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
    for (const ListNode* n = list_first(users); n; n = n->next) {
        const Attribute* a = static_cast<const Attribute*>(n->data);
        report_line(out, msg(message, object_name(a->owner), attribute_name(a)));
    }
}

} // namespace

void write_word_block(ReportFile* out, const Word* word) {
    if (!word) return;
    report_line(out, word_text(word));
    for (const ListNode* n = list_first(word->clause_users); n; n = n->next) {
        const Rule* rule = static_cast<const Rule*>(n->data);
        report_line(out, msg(Msg::word_value_in_rule, int(rule->label)) + rule_name(rule));
    }
    for (const ListNode* n = list_first(word_list(word, TAG_RULE_USERS)); n; n = n->next)
        report_line(out, msg(Msg::word_rule_name, int(static_cast<const Rule*>(n->data)->label)));
    attribute_users(out, word->attribute_names, Msg::word_attribute_name);
    attribute_users(out, word->value_users, Msg::word_attribute_value);
    for (const ListNode* n = list_first(word->object_names); n; n = n->next)
        report_line(out,
                    msg(Msg::word_object_name, object_name(static_cast<const Object*>(n->data))));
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
