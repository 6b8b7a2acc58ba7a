// --list KIND under --format json: the listings as records (rules with
// their clauses in text and in structure, objects with their attributes,
// words, goals) and the status report's facts.
#include "batch/json_listings.h"

#include "batch/json_events.h"
#include "core/search_path.h"
#include "expr/keywords.h"
#include "expr/option_words.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

using nlohmann::json;

// The stored terms of an expression, in their stored (postfix) order.
json expression_terms(const List* expression) {
    json terms = json::array();
    // Groups stay in the output as their own opening and closing records, between the terms they
    // enclose. A node that is neither a mark nor a term is skipped.
    for (ListNode* n = list_first(expression); n; n = n->next) {
        if (n->kind == NODE_MARK) {
            terms.push_back(
                {{"term", "group"}, {"code", n->tag}, {"open", !expression_mark_closes(n)}});
            continue;
        }
        const ExprTerm* t = expression_term(n);
        if (!t) continue;
        // term_kind decides what `target` points to: an Attribute for an attribute term, a Word
        // for a function or a literal. The cast is right only in its own case, so a new kind needs
        // a case of its own unless its target is a Word to be shown as a literal.
        switch (t->term_kind) {
        case TERM_ATTRIBUTE: {
            json j = json_place(static_cast<const Attribute*>(t->target));
            j["term"] = "attribute";
            terms.push_back(j);
            break;
        }
        case TERM_FUNCTION:
            // A reader needs the argument count to rebuild the call, since in postfix order
            // nothing else marks where a function's arguments begin.
            terms.push_back({{"term", "function"},
                             {"name", json_text(word_text(static_cast<Word*>(t->target)))},
                             {"arguments", t->arg_count}});
            break;
        case TERM_OPERATOR:
            terms.push_back(
                {{"term", "operator"}, {"operator", keyword_name(ArithOps, t->operator_code)}});
            break;
        default:
            terms.push_back({{"term", "literal"},
                             {"value", json_text(word_text(static_cast<Word*>(t->target)))}});
            break;
        }
    }
    return terms;
}

json clause_record(const Clause* c, bool first, bool premise) {
    json j = json_place(c->attribute);
    // Null for the first premise, which has nothing before it to connect to, and for every
    // conclusion. Both branches are spelt as json because the conditional operator needs one
    // common type.
    j["connective"] = premise && !first ? json(keyword_name(Connectives, c->connective)) : json();
    j["relation"] = keyword_name(Relations, c->relation);
    // A value word takes precedence; the expression is rendered only when there is none.
    j["value_text"] = json_text(c->value_word ? word_text(c->value_word)
                                              : render_expression(c->value_expression));
    j["value"] = expression_terms(c->value_expression);
    // The same field has two roles: a premise writes it as "threshold", a conclusion as
    // "certainty", and a record never has both keys.
    j[premise ? "threshold" : "certainty"] = c->certainty;
    // True for the relations that show, print text or run something instead of giving the
    // attribute a value.
    j["action"] = c->relation == REL_SHOW || c->relation == REL_TEXT || c->relation == REL_RUN;
    j["text"] = json_text(render_clause(c));
    return j;
}

json clauses(const List* list, bool premise) {
    json out = json::array();
    bool first = true;
    for (const Clause* c : items<const Clause>(list)) {
        out.push_back(clause_record(c, first, premise));
        first = false;
    }
    return out;
}

// The three conclusion lists go through the same function with `premise` false, so the else and
// if-unknown clauses have the same form as the main ones: a "certainty" key and a null connective.
json rule_record(const Rule* r) {
    return {{"number", r->number},
            {"label", r->label},
            {"name", json_text(rule_name(r))},
            {"priority", r->priority},
            {"active", r->active != 0},
            {"premises", clauses(r->premises, true)},
            {"conclusions", clauses(r->conclusions, false)},
            {"else", clauses(r->conclusions_b, false)},
            {"if_unknown", clauses(r->conclusions_c, false)}};
}

json names_of(const List* objects) {
    json out = json::array();
    for (const Object* o : items<const Object>(objects))
        out.push_back(json_text(object_name(o)));
    return out;
}

json attribute_record(const Attribute* a) {
    json j = {{"name", json_text(attribute_name(a))}};
    // Null when the attribute is not inherited. The key is written either way, so a reader can
    // test its value without first looking for it.
    j["inherited_from"] = a->inherited_from ? json_place(a->inherited_from) : json();
    j["values"] = json::array();
    for (const Value* v : items<const Value>(a->values))
        j["values"].push_back(json_value(*v));
    j["question"] = json_text(property_text(a, PROP_QUESTION_TEXT));
    j["formula"] = json_text(render_expression(property_get(a, PROP_FORMULA).expression));
    j["follow_up"] = json_text(render_expression(property_get(a, PROP_FOLLOW_UP).expression));
    return j;
}

// Parents and children are given by name only. The hierarchy is therefore not followed here, and
// an object that is linked from several others still has a single full record in the listing.
json object_record(const Object* o) {
    json attributes = json::array();
    for (const Attribute* a : items<const Attribute>(o->attributes_of))
        attributes.push_back(attribute_record(a));
    return {{"name", json_text(object_name(o))},
            {"parents", names_of(o->parents)},
            {"children", names_of(o->children)},
            {"attributes", attributes}};
}

json word_record(const Word* w) {
    json synonyms = json::array();
    // The word's own text is left out if it is among the synonym texts: for a word "car" with the
    // texts "car" and "auto", only "auto" is listed.
    for (const std::string& s : word_synonym_texts(w))
        if (s != word_text(w)) synonyms.push_back(json_text(s));
    return {
        {"text", json_text(word_text(w))}, {"number", w->is_number != 0}, {"synonyms", synonyms}};
}

json goal_record(const Goal* g) {
    json j = json_place(g->goal_attribute);
    j["priority"] = g->priority;
    // Only the value 1 counts as set here; any other value of either setting is written as false.
    j["report"] = g->goal_setting_a == 1;
    j["all_instances"] = g->goal_setting_b == 1;
    return j;
}

// Turns a model list into an array by calling `record` on each element in list order. An empty
// list gives an empty array, so its listing event still goes out.
template <class T> json records(const List* list, json (*record)(const T*)) {
    json out = json::array();
    for (const T* r : items<const T>(list))
        out.push_back(record(r));
    return out;
}

} // namespace

// The comparison is exact, so list() passes the name from its own table and not the user's
// argument. "status" is not a kind here: the false it returns sends json_report on to read the
// report's lines.
bool json_listing(const std::string& kind) {
    json records_of;
    if (kind == "rules")
        records_of = records<Rule>(kb.rules, rule_record);
    else if (kind == "objects")
        records_of = records<Object>(kb.objects, object_record);
    else if (kind == "words")
        records_of = records<Word>(kb.words, word_record);
    else if (kind == "goals")
        records_of = records<Goal>(kb.goals, goal_record);
    else
        return false;
    json_emit({{"type", "listing"}, {"kind", kind}, {"records", records_of}});
    return true;
}

// The counts, options and file facts are read from the loaded knowledge base at the time of the
// call, while `lines` was written earlier by the report. The knowledge base must not change
// between the two.
void json_status(const std::vector<std::string>& lines) {
    json opts = json::object();
    for (const OptionInfo& o : OPTION_TABLE)
        opts[o.name] = option_value_text(o.tag);
    json text = json::array();
    for (const std::string& l : lines)
        text.push_back(json_text(l));
    json_emit({{"type", "status"},
               {"knowledge_base", json_text(current_kb_path)},
               {"file_version", kb.file_version},
               {"modified", kb.kb_modified},
               {"facts_modified", kb.facts_modified},
               {"fact_file", json_text(kb.current_fact_path)},
               {"counts",
                {{"rules", kb_count_rules()},
                 {"objects", kb_count_objects()},
                 {"attributes", kb_count_attributes()},
                 {"words", kb_count_words()},
                 {"goals", kb_count_goals()}}},
               {"options", opts},
               {"lines", text}});
}
