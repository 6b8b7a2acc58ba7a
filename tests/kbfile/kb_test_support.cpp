/*
 * Scripts the program's dialogs and builds knowledge bases for the file tests. One static script
 * both supplies the answers and collects what was shown: the handlers in TABLE read and write it,
 * and script_dialogs clears it and installs the table, so a test calls that first and then fills
 * in its answers. The builder goes through the model's own operations and leaves its result in the
 * global kb, which load_and_save also replaces. A test that needs the current base must therefore
 * take what it wants from it before calling either.
 */
#include "kb_test_support.h"

#include "../support/temp_tree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/msg.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/services.h"

namespace {

ScriptedDialogs script;

void on_notice(void*, int n, const std::string&) {
    script.notices.push_back(n);
}
void on_warning(void*, int n, const std::string& text) {
    script.warnings.push_back(n);
    script.warning_texts.push_back(text);
}
// A number the test has not listed in answers counts as No, so an unexpected question is declined
// but still shows in confirmations.
bool on_confirm(void*, int n, const std::string&) {
    script.confirmations.push_back(n);
    auto at = script.answers.find(n);
    return at != script.answers.end() && at->second;
}
// Three outcomes pass through a bool and a flag: 1 returns true, 0 returns false with cancelled
// false, and -1 returns false with cancelled true. The flag pointer may be null, and then a cancel
// looks like a discard.
bool on_confirm_save(void*, int n, const std::string&, bool* cancelled) {
    script.confirmations.push_back(n);
    if (cancelled) *cancelled = script.save_answer < 0;
    return script.save_answer > 0;
}
// With 2 calls left, two calls return true and the third and later ones return false, because the
// count stays at 0. A negative count is never decremented.
bool on_keep_going(void*) {
    if (script.keep_going_calls_left < 0) return true;
    if (script.keep_going_calls_left == 0) return false;
    --script.keep_going_calls_left;
    return true;
}
// The title is recorded before the queue is checked, so a prompt that gets no file still leaves
// its trace. On an empty queue path is left as it was.
bool next_file(const std::string& title, std::string* path) {
    script.titles.push_back(title);
    if (script.files.empty()) return false;
    *path = script.files.front();
    script.files.erase(script.files.begin());
    return true;
}
// choose_new takes effect only where the dialog offers a new file; otherwise the queue answers and
// is_new is not written. Choosing new uses up no queued file.
bool on_select(void*, const std::string& title, int, bool offer_new, std::string* path,
               bool* is_new) {
    if (offer_new && script.choose_new) {
        script.titles.push_back(title);
        *is_new = true;
        return true;
    }
    return next_file(title, path);
}
bool on_ask(void*, const std::string& title, int, std::string* path) {
    return next_file(title, path);
}

// Services keeps the address of this table, so it has to be a static object and not a local of
// script_dialogs.
const KbDialogs TABLE = {
    .notice = on_notice,
    .warning = on_warning,
    .confirm = on_confirm,
    .confirm_save = on_confirm_save,
    .keep_going = on_keep_going,
    .select_file = on_select,
    .ask_file_name = on_ask,
};

// The terms are stored in the order given, which is postfix: operands come before their operator.
List* expression_of(std::initializer_list<ExprTerm*> terms) {
    List* list = list_create();
    for (ExprTerm* t : terms)
        expression_append_term(list, t);
    return list;
}

// Numbers go in as interned words too, so "4" is a literal like "big". The last argument selects
// the operator of an operator term; a literal has none and passes -1.
ExprTerm* literal(const char* text) {
    return expr_term_new(TERM_LITERAL, word_intern(text), 0, -1);
}

} // namespace

// The reference returned is to the one static script, so a second call wipes what an earlier
// caller still holds. Only the dialogs are replaced in the copied services; the others stay as
// installed.
ScriptedDialogs& script_dialogs() {
    msg_path = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell.msg";
    script = ScriptedDialogs();
    Services record = services();
    record.dialogs = {&TABLE};
    services_use(record);
    return script;
}

bool warned(int number) {
    for (int n : script.warnings)
        if (n == number) return true;
    return false;
}

void fresh_kb() {
    kb_discard();
}

void build_rich_kb() {
    fresh_kb();
    options.trace_inference = 1;
    options.certainty_tolerance = 0.05;
    options.default_combining_b = COMBINE_LOWEST;

    // Both joins go through big, which puts three words into one group of synonyms and not just a
    // pair.
    Word* big = word_intern("big");
    Word* large = word_intern("large");
    word_join_synonyms(big, large);
    Word* huge = word_intern("huge");
    word_join_synonyms(big, huge);

    Object* animal = object_new();
    object_set_name(animal, "animal");
    Attribute* size = attribute_new(animal);
    attribute_set_name(size, "size");
    Attribute* legs = attribute_new(animal);
    attribute_set_name(legs, "legs");
    Attribute* general = attribute_new(animal); // the unnamed attribute
    property_set_flag(size, PROP_SINGLE_VALUED, true, true);
    property_set_flag(legs, PROP_NUMERIC_ONLY, true, true);
    property_set_flag(legs, PROP_OFFER_CHOICES, true, false);
    property_set_combining(size, PROP_COMBINING_A, true, COMBINE_AVERAGE);
    property_set_combining(legs, PROP_COMBINING_C, true, COMBINE_PRODUCT);
    property_set_text(size, PROP_QUESTION_TEXT, true, "How big is it?");
    property_set_text(legs, PROP_INFO_TEXT, true, "legs.txt");
    property_set_text(general, PROP_INFO_TEXT, true, "");

    // The links form a chain of two levels, animal to mammal to dog. Each object is propagated
    // right after it is linked, parents first, so that mammal has its copies before dog takes them
    // over.
    Object* mammal = object_new();
    object_set_name(mammal, "mammal");
    object_add_parent(mammal, animal);
    propagate(mammal);
    Object* dog = object_new();
    object_set_name(dog, "dog");
    object_add_parent(dog, mammal);
    propagate(dog);
    // This is dog's inherited copy, so it can be looked up only after propagate(dog); the code
    // never creates legs on dog itself.
    Attribute* dog_legs = attribute_find_in("dog", "legs");
    Attribute* weight = attribute_new(dog);
    attribute_set_name(weight, "weight");

    // weight = (legs * 2.5) - 1, with a group and a unary minus elsewhere.
    List* formula = list_create();
    // The stored order is ( legs 2.5 * ) 1 -, where operator 2 multiplies and operator 1
    // subtracts. With 4 legs that is 4 * 2.5 = 10, then 10 - 1 = 9.
    expression_append_mark(formula, GROUP_PAREN, false);
    expression_append_term(formula, expr_term_new(TERM_ATTRIBUTE, dog_legs, 0, -1));
    expression_append_term(formula, literal("2.5"));
    expression_append_term(formula, expr_term_new(TERM_OPERATOR, nullptr, 0, 2));
    expression_append_mark(formula, GROUP_PAREN, true);
    expression_append_term(formula, literal("1"));
    expression_append_term(formula, expr_term_new(TERM_OPERATOR, nullptr, 0, 1));
    property_set_expression(weight, PROP_FORMULA, true, formula);
    List* follow = list_create();
    // A function term follows its arguments and carries their count, here 1. The marks nest: the
    // argument group encloses an operation group around the single 3.
    expression_append_mark(follow, GROUP_ARGUMENTS, false);
    expression_append_mark(follow, GROUP_OPERATION, false);
    expression_append_term(follow, literal("3"));
    expression_append_mark(follow, GROUP_OPERATION, true);
    expression_append_mark(follow, GROUP_ARGUMENTS, true);
    expression_append_term(follow, expr_term_new(TERM_FUNCTION, word_intern("sqrt"), 1, -1));
    property_set_expression(weight, PROP_FOLLOW_UP, true, follow);

    Value v{REL_IS, big, 0.333};
    add_value(attribute_find_in("dog", "size"), &v, 1.0);
    Value four{REL_EQ, word_intern("4"), 1.0};
    add_value(dog_legs, &four, 1.0);
    Value six{REL_GT, word_intern("6"), 0.5};
    add_value(dog_legs, &six, 1.0);

    Rule* r1 = rule_new();
    rule_set_name(r1, "big dogs");
    rule_set_priority(r1, 70);
    Clause c{};
    c.attribute = dog_legs;
    c.relation = REL_EQ;
    c.certainty = 0.8;
    c.value_expression = expression_of({literal("4")});
    rule_add_clause(r1, CLAUSES_PREMISES, &c);
    // The clause is cleared before reuse so that nothing of the last one, such as its connective,
    // carries over.
    c = Clause{};
    c.connective = CONNECTIVE_OR;
    c.attribute = weight;
    c.relation = REL_GE;
    c.certainty = 0.2;
    c.value_expression = expression_of({literal("30")});
    rule_add_clause(r1, CLAUSES_PREMISES, &c);
    c = Clause{};
    c.attribute = attribute_find_in("dog", "size");
    c.relation = REL_IS;
    c.certainty = 0.9;
    c.value_expression = expression_of({literal("big")});
    rule_add_clause(r1, CLAUSES_CONCLUSIONS, &c);
    // Here the clause is kept on purpose: attribute and certainty 0.9 stay, and only value and
    // relation change. The value gets a list of its own, so the two clauses do not share one.
    c.value_expression = expression_of({literal("small")});
    c.relation = REL_IS_NOT;
    rule_add_clause(r1, CLAUSES_CONCLUSIONS_B, &c);
    c = Clause{};
    c.attribute = weight;
    c.relation = REL_TEXT;
    c.certainty = 1.0;
    c.value_expression = expression_of({literal("a text with blanks")});
    rule_add_clause(r1, CLAUSES_CONCLUSIONS_C, &c);
    // The second rule has no name and no premises and is inactive, and it concludes the unnamed
    // attribute.
    Rule* r2 = rule_new();
    rule_set_active(r2, 0);
    c = Clause{};
    c.attribute = general;
    c.relation = REL_IS;
    c.certainty = 1.0;
    c.value_expression = expression_of({literal("big")});
    rule_add_clause(r2, CLAUSES_CONCLUSIONS, &c);

    Goal* g = goal_new();
    goal_set_attribute(g, attribute_find_in("dog", "size"));
    goal_set_priority(g, 80);
    goal_set_setting_b(g, 1);
    // The temporary goal is made between two ordinary ones, so g2 is created while it already
    // stands in the base.
    Goal* temporary = goal_new_temporary(1);
    goal_set_attribute(temporary, weight);
    Goal* g2 = goal_new();
    goal_set_attribute(g2, weight);
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string temp_dir() {
    return test_temp_dir("kbfile");
}

std::string test_data(const std::string& name) {
    return std::string(WYNDRELL_TEST_DATA) + "/" + name;
}

// The empty string stands for failure, so comparing the result with a non-empty file also catches
// a failed load or save. The reloaded base stays in kb for the caller to inspect. The file name is
// appended to dir directly, so dir must end in a slash.
std::string load_and_save(const std::string& bytes, const std::string& dir) {
    fresh_kb();
    if (kb_load_bytes(bytes, nullptr) != KB_LOADED) return "";
    const std::string path = dir + "resaved.kb";
    if (!kb_save(path)) return "";
    return file_bytes(path);
}
