/*
 * Builds one of two small knowledge bases, chosen by name, by calling the model's operations on
 * the current knowledge base. Each builder creates its objects and attributes first, then sets
 * their questions and flags, and adds rules and goals last. The order matters because rules, goals
 * and expressions name attributes by "object|attribute" references that are looked up at once, and
 * a reference that is not found makes the build fail. Success is carried along in bool values, so
 * the first failure skips the steps chained after it.
 */
#include "make_samples.h"

#include "expr/parser.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

const char* const SAMPLE_NAMES[] = {"animals", "loan", nullptr};

namespace {

// A null name leaves the attribute unnamed, which is how an object's general attribute is stored.
Attribute* attribute(Object* o, const char* name) {
    Attribute* a = attribute_new(o);
    if (a && name) attribute_set_name(a, name);
    return a;
}

Object* object(const char* name, Object* parent = nullptr) {
    Object* o = object_new();
    object_set_name(o, name);
    if (parent) {
        object_add_parent(o, parent);
        // This must follow object_add_parent, since what the object inherits depends on the link
        // being there.
        propagate(o);
    }
    return o;
}

// Collects one rule clause by clause. The rule is created with the builder and no destructor frees
// it, so it outlives the temporary builders used below. Once ok is false it stays false, and later
// clauses are neither parsed nor added; a null rule therefore never reaches rule_add_clause.
struct RuleBuilder {
    Rule* rule = rule_new();
    bool ok = rule != nullptr;

    RuleBuilder& clause(int list, const char* reference, uint16_t relation, const char* value,
                        double certainty, uint16_t connective = CONNECTIVE_AND) {
        Clause c{};
        c.attribute = attribute_find_by_reference(reference);
        c.connective = connective;
        c.relation = relation;
        c.certainty = certainty;
        c.value_expression = list_create();
        // Parsing comes before rule_add_clause, so a clause with an unknown attribute or an
        // unreadable value never enters the rule.
        ok = ok && c.attribute && parse_expression(c.value_expression, value);
        ok = ok && rule_add_clause(rule, list, &c);
        return *this;
    }
    RuleBuilder& premise(const char* r, uint16_t rel, const char* v, double cf = 1.0) {
        return clause(CLAUSES_PREMISES, r, rel, v, cf);
    }
    // The OR is stored in the clause being added, not in the one before it; a rule's first premise
    // keeps the default AND.
    RuleBuilder& or_premise(const char* r, uint16_t rel, const char* v, double cf = 1.0) {
        return clause(CLAUSES_PREMISES, r, rel, v, cf, CONNECTIVE_OR);
    }
    RuleBuilder& then(const char* r, uint16_t rel, const char* v, double cf) {
        return clause(CLAUSES_CONCLUSIONS, r, rel, v, cf);
    }
    RuleBuilder& otherwise(const char* r, uint16_t rel, const char* v, double cf) {
        return clause(CLAUSES_CONCLUSIONS_B, r, rel, v, cf);
    }
    RuleBuilder& unknown(const char* r, uint16_t rel, const char* v, double cf) {
        return clause(CLAUSES_CONCLUSIONS_C, r, rel, v, cf);
    }
};

// A goal on the attribute; sought in every instance of its class or not.
bool goal(const char* reference, uint16_t priority, bool every_instance = false) {
    Goal* g = goal_new();
    Attribute* a = attribute_find_by_reference(reference);
    if (!g || !a) return false;
    goal_set_attribute(g, a);
    goal_set_priority(g, priority);
    // With 1, a goal set on the class "animal" is sought for its instance "pet" as well.
    goal_set_setting_b(g, every_instance ? 1 : 0);
    return true;
}

// The attribute must exist and the text must parse, or the property is left as it was; `which`
// picks the property, such as PROP_FORMULA.
bool expression(const char* reference, uint16_t which, const char* text) {
    Attribute* a = attribute_find_by_reference(reference);
    List* e = list_create();
    if (!a || !parse_expression(e, text)) return false;
    property_set_expression(a, which, true, e);
    return true;
}

// Identifying the animal a pet owner describes: rules written once on the
// class "animal" and tried for its instance "pet", which inherits the
// class's attributes and questions; questions with choices, synonyms
// (plumage means feathers), named and unnamed rules, all three conclusion
// lists, and a TEXT action that shows notes when too little is known.
bool animals() {
    Object* animal = object("animal");
    for (const char* name : {"covering", "diet", "flies", "legs", "kind", "identity", "notes"})
        attribute(animal, name);
    property_set_text(attribute_find_in("animal", "covering"), PROP_QUESTION_TEXT, true,
                      "What covers the animal's body?");
    property_set_text(attribute_find_in("animal", "diet"), PROP_QUESTION_TEXT, true,
                      "What does it eat?");
    property_set_text(attribute_find_in("animal", "flies"), PROP_QUESTION_TEXT, true,
                      "Can it fly?");
    Attribute* legs = attribute_find_in("animal", "legs");
    property_set_text(legs, PROP_QUESTION_TEXT, true, "How many legs does it have?");
    // The flag makes the batch answers refuse text that is not a number, so the rule that compares
    // legs with 4 gets a number to work on.
    property_set_flag(legs, PROP_NUMERIC_ONLY, true, true);
    property_set_flag(legs, PROP_SINGLE_VALUED, true, true);
    property_set_text(attribute_find_in("animal", "identity"), PROP_INFO_TEXT, true, "animals.txt");
    word_join_synonyms(word_intern("feathers"), word_intern("plumage"));
    word_join_synonyms(word_intern("meat"), word_intern("flesh"));
    // The instance comes after the class has its attributes, questions and flags, because object()
    // propagates once, at the moment of linking.
    object("pet", animal);

    bool ok = true;
    ok = ok && RuleBuilder()
                   .premise("animal|covering", REL_IS, "hair", 0.5)
                   .then("animal|kind", REL_IS, "mammal", 0.9)
                   .ok;
    // This builder is a variable because its rule is named after the clauses are in; the other
    // rules are temporaries of which just ok is kept.
    RuleBuilder bird;
    bird.premise("animal|covering", REL_IS, "feathers", 0.5)
        .or_premise("animal|flies", REL_IS, "yes", 0.8);
    bird.then("animal|kind", REL_IS, "bird", 0.9);
    rule_set_name(bird.rule, "birds have feathers");
    ok = ok && bird.ok;
    ok = ok && RuleBuilder()
                   .premise("animal|kind", REL_IS, "mammal", 0.5)
                   .premise("animal|diet", REL_IS, "meat", 0.5)
                   .then("animal|identity", REL_IS, "carnivore", 0.8)
                   .otherwise("animal|identity", REL_IS_NOT, "carnivore", 0.6)
                   .ok;
    // This rule depends on the OR in the bird rule. With the answers "plumage" and "no" to flying,
    // the covering alone gives the kind "bird", and the same "no" then leads to "penguin".
    ok = ok && RuleBuilder()
                   .premise("animal|kind", REL_IS, "bird", 0.5)
                   .premise("animal|flies", REL_IS, "no", 0.5)
                   .then("animal|identity", REL_IS, "penguin", 0.7)
                   .ok;
    // A TEXT action still needs an attribute, because clause() fails without one; that is the sole
    // use of "notes" here.
    ok = ok && RuleBuilder()
                   .premise("animal|legs", REL_EQ, "4", 0.5)
                   .premise("animal|diet", REL_IS, "plants", 0.5)
                   .then("animal|identity", REL_IS, "grazer", 0.6)
                   .unknown("animal|notes", REL_TEXT, "animals.txt", 1.0)
                   .ok;
    return ok && goal("animal|identity", 80, true) && goal("animal|kind", 40, true);
}

// Advising on a loan: numeric answers, a formula, a follow-up expression
// that stores a value of its own, combining methods and options other than
// the defaults (statistics on, forward chaining by rule, a wider tolerance).
bool loan() {
    Object* applicant = object("applicant");
    for (const char* name : {"income", "debt", "years employed", "ratio", "decision", "percent"})
        attribute(applicant, name);
    for (const char* name : {"income", "debt", "years employed"}) {
        Attribute* a = attribute_find_in("applicant", name);
        property_set_flag(a, PROP_NUMERIC_ONLY, true, true);
        property_set_flag(a, PROP_SINGLE_VALUED, true, true);
    }
    property_set_text(attribute_find_in("applicant", "income"), PROP_QUESTION_TEXT, true,
                      "What is the yearly income?");
    property_set_text(attribute_find_in("applicant", "debt"), PROP_QUESTION_TEXT, true,
                      "How much is owed?");
    property_set_text(attribute_find_in("applicant", "years employed"), PROP_QUESTION_TEXT, true,
                      "For how many years has the applicant been employed?");
    Attribute* decision = attribute_find_in("applicant", "decision");
    property_set_combining(decision, PROP_COMBINING_A, true, COMBINE_AVERAGE);
    property_set_combining(decision, PROP_COMBINING_B, true, COMBINE_LOWEST);
    // No rule concludes the ratio and no question text is set for it, so it relies on the formula
    // given below.
    property_set_flag(attribute_find_in("applicant", "ratio"), PROP_FORMULA_FIRST, true, true);
    // The options are global, so these three settings stay changed after the function returns.
    options.show_statistics = 1;
    options.forward_order = 1;
    options.certainty_tolerance = 0.05;

    // With a debt of 3000 and an income of 8000 the ratio is 0.375, and the follow-up on the
    // decision stores floor(37.5), which is 37, as the percent.
    bool ok =
        expression("applicant|ratio", PROP_FORMULA, "<applicant|debt> / <applicant|income>") &&
        expression("applicant|decision", PROP_FOLLOW_UP,
                   "SetValue(applicant, percent, floor(<applicant|ratio> * 100))");
    ok = ok && RuleBuilder()
                   .premise("applicant|ratio", REL_LT, "0.4", 0.5)
                   .premise("applicant|years employed", REL_GE, "2", 0.6)
                   .then("applicant|decision", REL_IS, "approve", 0.8)
                   .otherwise("applicant|decision", REL_IS, "refer", 0.5)
                   .ok;
    // The limits meet without a gap: a ratio of exactly 0.4 fails the first rule's test and passes
    // this one. Both rules can also conclude at once: a ratio of 0.3, three years of employment
    // and an income of 10000 support "approve" and "decline" together, and the combining methods
    // then matter.
    ok = ok && RuleBuilder()
                   .premise("applicant|ratio", REL_GE, "0.4", 0.5)
                   .or_premise("applicant|income", REL_LT, "12000", 0.5)
                   .then("applicant|decision", REL_IS, "decline", 0.7)
                   .ok;
    // No rule concludes the percent; its value comes from the decision's follow-up.
    return ok && goal("applicant|decision", 50) && goal("applicant|percent", 10);
}

} // namespace

// An unknown name builds nothing and gives false. The result is held in a variable so that the
// words are discarded after a failed build too.
bool build_sample(const std::string& name) {
    const bool built = name == "animals" ? animals() : name == "loan" ? loan() : false;
    // The words that parsing made on the way and nothing uses, as an
    // editor's save leaves none.
    discard_pending_words();
    return built;
}
