/*
 * Builds one of three ready-made knowledge bases, chosen by name, in the model that the included
 * modules keep. Each builder first creates its objects with their attributes, then attaches
 * questions, formulas, values and rules, and adds its goals last. That order matters, because
 * everything after the objects finds its attribute through an "object|attribute" reference.
 * Success is carried in a bool joined with &&, so the first failing step skips the guarded ones
 * after it and the caller gets false.
 */
#include "consultations.h"

#include <initializer_list>

#include "expr/parser.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"

// The null pointer ends the list for loops without a count. A name added here also needs its
// branch in build_consultation, which compares the same spellings.
const char* const CONSULTATION_NAMES[] = {"identify", "car", "credit", nullptr};

namespace {

// One clause of a rule as a row: which list, the attribute as
// "object|attribute", the relation, the value's text and the certainty.
struct ClauseRow {
    // One of IF, THEN, ELSE or UNKNOWN below, which name the rule's four clause lists.
    int list;
    const char* attribute;
    uint16_t relation;
    // Parsed as an expression, not stored as plain text, which is why a row may hold "Between(18,
    // 70)" as well as a word or a number.
    const char* value;
    double certainty;
    uint16_t connective;
};

// Short names for the clause lists, so that the tables below read like the rules they stand for.
constexpr int IF = CLAUSES_PREMISES, THEN = CLAUSES_CONCLUSIONS, ELSE = CLAUSES_CONCLUSIONS_B,
              UNKNOWN = CLAUSES_CONCLUSIONS_C;
constexpr uint16_t AND = CONNECTIVE_AND, OR = CONNECTIVE_OR;

// Turns the rows into clauses in the order given. The attributes must exist already, since a
// reference that finds nothing makes the rule fail.
bool add_rule(uint16_t priority, std::initializer_list<ClauseRow> rows) {
    Rule* r = rule_new();
    if (!r) return false;
    rule_set_priority(r, priority);
    for (const ClauseRow& row : rows) {
        Clause c{};
        c.connective = row.connective;
        c.relation = row.relation;
        c.certainty = row.certainty;
        c.attribute = attribute_find_by_reference(row.attribute);
        c.value_expression = list_create();
        // The tests run left to right: a clause joins the rule only after its attribute was found
        // and its value parsed.
        if (!c.attribute || !parse_expression(c.value_expression, row.value) ||
            !rule_add_clause(r, row.list, &c))
            return false;
    }
    return true;
}

// Creates the object, names it, links it to a parent if one is given, then adds its own
// attributes. The specimens pass an empty list and rely on the parent alone.
Object* add_object(const char* name, std::initializer_list<const char*> attributes,
                   Object* parent = nullptr) {
    Object* o = object_new();
    if (!o || !object_set_name(o, name)) return nullptr;
    if (parent) {
        object_add_parent(o, parent);
        // Comes after the parent link, which it needs in order to bring the parent's attributes to
        // the new object.
        propagate(o);
    }
    for (const char* a : attributes)
        if (!attribute_set_name(attribute_new(o), a)) return nullptr;
    return o;
}

bool question(const char* attribute, const char* text) {
    return property_set_text(attribute_find_by_reference(attribute), PROP_QUESTION_TEXT, true,
                             text);
}

// The text is parsed once, here, and the parsed list becomes the property; attributes inside it
// are written in angle brackets. A text that does not parse leaves the property unset.
bool formula(const char* attribute, const char* text) {
    Attribute* a = attribute_find_by_reference(attribute);
    List* e = list_create();
    if (!a || !parse_expression(e, text)) return false;
    property_set_expression(a, PROP_FORMULA, true, e);
    return true;
}

// every_instance is for goals set on a class: identify passes true to cover both specimens, while
// the other builders leave it false.
bool add_goal(const char* attribute, uint16_t priority, bool every_instance = false) {
    Goal* g = goal_new();
    Attribute* a = attribute_find_by_reference(attribute);
    if (!g || !a) return false;
    goal_set_attribute(g, a);
    goal_set_priority(g, priority);
    goal_set_setting_b(g, every_instance ? 1 : 0);
    return true;
}

// Stores the value at full certainty. The text is interned as a word even when it looks like a
// number, as "4" does for the legs.
bool set_value(const char* attribute, uint16_t relation, const char* word) {
    Value v{relation, word_intern(word), 1.0};
    return add_value(attribute_find_by_reference(attribute), &v, 1.0);
}

// Two animals seen at a water hole, identified through the class they
// belong to: the rules are written once on the class "animal" and bound to
// each specimen; a specimen inherits the class's attributes, and the value
// the class holds for "legs" when nothing else tells.
bool identify() {
    // The class comes first with all six attributes, because each specimen takes them over at the
    // moment it is created.
    Object* animal =
        add_object("animal", {"covering", "flies", "diet", "legs", "group", "identity"});
    if (!animal || !add_object("specimen A", {}, animal) || !add_object("specimen B", {}, animal))
        return false;
    // Group and identity get no question: the rules below conclude them.
    bool ok = question("animal|covering", "What covers its body?") &&
              question("animal|flies", "Can it fly?") &&
              question("animal|diet", "What does it eat?") && set_value("animal|legs", REL_IS, "4");
    Attribute* legs = attribute_find_by_reference("animal|legs");
    property_set_flag(legs, PROP_NUMERIC_ONLY, true, true);
    property_set_flag(legs, PROP_KEEP_VALUES, true, true); // Clear all leaves the class's value

    // This rule and the next conclude the group, which the three identity rules then test. An
    // answer of "hair" leads to mammal here.
    ok = ok && add_rule(50, {{IF, "animal|covering", REL_IS, "hair", 0.2, AND},
                             {THEN, "animal|group", REL_IS, "mammal", 0.9, AND}});
    // OR stands on the later of the two premises it joins. Feathers alone are enough, so an
    // ostrich counts as a bird although it cannot fly.
    ok = ok && add_rule(50, {{IF, "animal|covering", REL_IS, "feathers", 0.2, AND},
                             {IF, "animal|flies", REL_IS, "yes", 0.5, OR},
                             {THEN, "animal|group", REL_IS, "bird", 0.9, AND}});
    // The legs need no answer from the user: the class's 4 serves, so a mammal that eats grass
    // comes out as a zebra.
    ok = ok && add_rule(60, {{IF, "animal|group", REL_IS, "mammal", 0.2, AND},
                             {IF, "animal|legs", REL_EQ, "4", 0.2, AND},
                             {IF, "animal|diet", REL_IS, "grass", 0.2, AND},
                             {THEN, "animal|identity", REL_IS, "zebra", 0.8, AND}});
    ok = ok && add_rule(60, {{IF, "animal|group", REL_IS, "mammal", 0.2, AND},
                             {IF, "animal|diet", REL_IS, "meat", 0.2, AND},
                             {THEN, "animal|identity", REL_IS, "lion", 0.8, AND}});
    // The ELSE row records a denial instead of staying silent: a bird that can fly is marked as
    // not an ostrich.
    ok = ok && add_rule(60, {{IF, "animal|group", REL_IS, "bird", 0.2, AND},
                             {IF, "animal|flies", REL_IS, "no", 0.2, AND},
                             {THEN, "animal|identity", REL_IS, "ostrich", 0.85, AND},
                             {ELSE, "animal|identity", REL_IS_NOT, "ostrich", 0.9, AND}});
    return ok && add_goal("animal|identity", 50, true);
}

// A car that will not start: answers with certainties, rules that conclude
// the same fault, and rules using all three conclusion lists. The battery
// rule is the worked example of the certainty arithmetic: premises 0.8 and
// 0.6 average to 0.7, the conclusion 0.9 stores 0.63, and the weaker rule's
// 0.5 for the same value leaves it at 0.63.
bool car() {
    // The first five attributes are answered by the user; fault and advice have no question and
    // are filled by rules alone.
    if (!add_object("car", {"engine cranks", "lights", "radio", "fuel gauge", "fuel smell", "fault",
                            "advice"}))
        return false;
    bool ok = question("car|engine cranks", "Does the engine turn over when you turn the key?") &&
              question("car|lights", "How bright are the headlights?") &&
              question("car|radio", "Does the radio play?") &&
              question("car|fuel gauge", "What does the fuel gauge show?") &&
              question("car|fuel smell", "Is there a strong smell of petrol?");
    // THEN serves premises that hold, ELSE those that do not, and UNKNOWN the case where they
    // cannot be settled, which here advises a test rather than naming a fault.
    ok = ok &&
         add_rule(80, {{IF, "car|engine cranks", REL_IS, "no", 0.2, AND},
                       {IF, "car|lights", REL_IS, "dim", 0.2, AND},
                       {THEN, "car|fault", REL_IS, "flat battery", 0.9, AND},
                       {ELSE, "car|fault", REL_IS_NOT, "flat battery", 0.6, AND},
                       {UNKNOWN, "car|advice", REL_IS, "test the battery with a meter", 1.0, AND}});
    ok = ok && add_rule(70, {{IF, "car|radio", REL_IS, "silent", 0.2, AND},
                             {THEN, "car|fault", REL_IS, "flat battery", 0.5, AND}});
    ok = ok && add_rule(60, {{IF, "car|engine cranks", REL_IS, "yes", 0.2, AND},
                             {IF, "car|fuel gauge", REL_IS, "empty", 0.2, AND},
                             {THEN, "car|fault", REL_IS, "no fuel", 0.95, AND},
                             {ELSE, "car|fault", REL_IS_NOT, "no fuel", 0.8, AND}});
    ok = ok && add_rule(55, {{IF, "car|fuel smell", REL_IS, "yes", 0.2, AND},
                             {THEN, "car|fault", REL_IS, "flooded engine", 0.7, AND},
                             {UNKNOWN, "car|advice", REL_IS, "wait ten minutes before trying again",
                              0.5, AND}});
    // Chains on the rules above: its premise is a fault they concluded, so a flat battery found
    // there becomes advice here.
    ok =
        ok && add_rule(50, {{IF, "car|fault", REL_IS, "flat battery", 0.5, AND},
                            {THEN, "car|advice", REL_IS, "charge or replace the battery", 1.0, AND},
                            {ELSE, "car|advice", REL_IS, "look beyond the battery", 0.8, AND}});
    // Two goals, since the advice is wanted as well as the fault; the fault has the higher
    // priority and the rule above draws on it.
    return ok && add_goal("car|fault", 60) && add_goal("car|advice", 50);
}

// Deciding on a loan: a formula for the monthly payment and the share of
// income it takes, numeric ranges (an answer "> 5000"), and Between.
bool credit() {
    if (!add_object("applicant", {"age", "income", "savings", "amount", "years", "payment",
                                  "burden", "eligible", "decision"}))
        return false;
    // Savings is not in this list, so it gets neither flag; payment and burden are left out too,
    // being computed.
    for (const char* a :
         {"applicant|age", "applicant|income", "applicant|amount", "applicant|years"}) {
        Attribute* attribute = attribute_find_by_reference(a);
        property_set_flag(attribute, PROP_NUMERIC_ONLY, true, true);
        property_set_flag(attribute, PROP_SINGLE_VALUED, true, true);
    }
    bool ok = question("applicant|age", "How old is the applicant?") &&
              question("applicant|income", "What is the yearly income?") &&
              question("applicant|savings", "How much has the applicant saved?") &&
              question("applicant|amount", "How much is to be lent?") &&
              question("applicant|years", "Over how many years?");
    // Lending 12000 over 5 years gives 12000 / 60 = 200 a month; with an income of 24000 the
    // burden is 200 * 12 / 24000 = 0.1. The second formula reads the first one's attribute.
    ok = ok && formula("applicant|payment", "<applicant|amount> / (<applicant|years> * 12)") &&
         formula("applicant|burden", "<applicant|payment> * 12 / <applicant|income>");
    // Writes an explicit "no" for an age outside the range, such as 75, because the declining rule
    // tests for that value.
    ok = ok && add_rule(90, {{IF, "applicant|age", REL_IS, "Between(18, 70)", 0.2, AND},
                             {THEN, "applicant|eligible", REL_IS, "yes", 1.0, AND},
                             {ELSE, "applicant|eligible", REL_IS, "no", 1.0, AND}});
    // The three decision rules split the burden at 0.3 and 0.5, with REL_LT below and REL_GE from
    // each limit up, so exactly 0.3 falls to the manager and not here. Keep the limits equal
    // across the rules when changing one.
    ok = ok && add_rule(60, {{IF, "applicant|eligible", REL_IS, "yes", 0.2, AND},
                             {IF, "applicant|burden", REL_LT, "0.3", 0.2, AND},
                             {IF, "applicant|savings", REL_GE, "2000", 0.2, AND},
                             {THEN, "applicant|decision", REL_IS, "approve", 0.9, AND}});
    // For example 60000 over 5 years on an income of 30000: 1000 a month, a burden of 0.4, so a
    // manager decides.
    ok = ok && add_rule(50, {{IF, "applicant|eligible", REL_IS, "yes", 0.2, AND},
                             {IF, "applicant|burden", REL_GE, "0.3", 0.2, AND},
                             {IF, "applicant|burden", REL_LT, "0.5", 0.2, AND},
                             {THEN, "applicant|decision", REL_IS, "refer to a manager", 0.7, AND}});
    // Either premise is enough: a burden of 0.6 declines even an applicant of the right age.
    ok = ok && add_rule(40, {{IF, "applicant|eligible", REL_IS, "no", 0.2, AND},
                             {IF, "applicant|burden", REL_GE, "0.5", 0.2, OR},
                             {THEN, "applicant|decision", REL_IS, "decline", 0.8, AND}});
    return ok && add_goal("applicant|decision", 50);
}

} // namespace

// Gives false for an unknown name, with nothing built. The outcome is kept in a variable so that
// the clearing of words also runs after a builder that failed.
bool build_consultation(const std::string& name) {
    const bool built = name == "identify" ? identify()
                       : name == "car"    ? car()
                       : name == "credit" ? credit()
                                          : false;
    // The words that parsing made on the way and nothing uses, as an
    // editor's save leaves none.
    discard_pending_words();
    return built;
}
