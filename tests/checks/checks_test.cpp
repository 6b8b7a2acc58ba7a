// The checks on small knowledge bases made for each anomaly: every case
// gives exactly the findings listed, and a clean base gives none.
#include <functional>
#include <sstream>

#include "checks/checks.h"
#include "expr/parser.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

#include "../engine/fixture.h"

namespace {

// The using lines make the helpers of EngineTest public, because clean_base and the lambdas of the
// table call them from outside the class, through a ChecksTest pointer.
class ChecksTest : public EngineTest {
  public:
    using EngineTest::attribute;
    using EngineTest::conclude;
    using EngineTest::find;
    using EngineTest::goal;
    using EngineTest::object;
    using EngineTest::premise;
    using EngineTest::rule;

    // "car|lights is dim": an attribute (made when missing), a relation
    // and a value, as a listing shows a clause.
    struct Parsed {
        Attribute* attribute;
        uint16_t relation;
        // Everything after the relation and its blank, as written: "car|notes TEXT
        // no-such-notes.txt" leaves "no-such-notes.txt".
        std::string value;
    };
    // Splits at the first blank, then at the bar. "car|lights is not dim" gives the reference
    // "car|lights" and the rest "is not dim"; the bar at 3 parts "car" from "lights", and the rest
    // becomes REL_IS_NOT with the value "dim". A name in the reference can hold no blank, while
    // the value can.
    Parsed parse(const std::string& text) {
        const size_t space = text.find(' ');
        const std::string ref = text.substr(0, space);
        const size_t bar = ref.find('|');
        Attribute* a = attribute_make(ref.substr(0, bar).c_str(), ref.substr(bar + 1).c_str());
        std::string rest = text.substr(space + 1);
        // "is not " must stand before "is ", or "is not dim" would read as is with the value "not
        // dim". The signs need no such order: the blank that ends each name keeps "> " from
        // matching ">= 5".
        static const std::pair<const char*, uint16_t> RELATIONS[] = {
            {"is not ", REL_IS_NOT}, {"is ", REL_IS},    {">= ", REL_GE}, {"<= ", REL_LE},
            {"<> ", REL_NE},         {"= ", REL_EQ},     {"> ", REL_GT},  {"< ", REL_LT},
            {"TEXT ", REL_TEXT},     {"SHOW ", REL_SHOW}};
        for (const auto& [name, code] : RELATIONS)
            if (rest.rfind(name, 0) == 0) return {a, code, rest.substr(std::string(name).size())};
        // The failure is recorded but does not stop the test, since a function that returns a
        // value cannot use the ASSERT macros. The clause returned keeps the callers working with a
        // real attribute.
        ADD_FAILURE() << "no relation in " << text;
        return {a, REL_IS, rest};
    }
    // Premises joined by "and" ("or " in front starts a new group).
    Rule* make_rule(const std::vector<std::string>& premises,
                    const std::vector<std::string>& conclusions) {
        // Premises are parsed before conclusions, so an attribute first named in a premise is
        // made, and numbered, before one first named in a conclusion. The numbers in the expected
        // findings rest on this order.
        Rule* r = rule();
        // Each premise is taken as a copy, because a leading "or " is cut off before the clause is
        // parsed.
        for (std::string p : premises) {
            uint16_t connective = CONNECTIVE_AND;
            if (p.rfind("or ", 0) == 0) {
                connective = CONNECTIVE_OR;
                p = p.substr(3);
            }
            const Parsed x = parse(p);
            // Every premise made here gets the same level, 0.2. A case that needs two levels in
            // one rule has to call premise itself.
            premise(r, x.attribute, x.relation, x.value.c_str(), 0.2, connective);
        }
        for (const std::string& c : conclusions) {
            const Parsed x = parse(c);
            conclude(r, x.attribute, x.relation, x.value.c_str());
        }
        return r;
    }
    // Adds a dummy relation and value so that parse accepts a bare reference, then keeps only the
    // attribute. The attribute is made when missing, so a call whose result is dropped still adds
    // one to the base.
    Attribute* at(const char* reference) {
        return parse(std::string(reference) + " is x").attribute;
    }
    void ask(const char* reference, const char* question) {
        property_set_text(at(reference), PROP_QUESTION_TEXT, true, question);
    }
    void flag(const char* reference, uint16_t bit, bool value = true) {
        property_set_flag(at(reference), bit, true, value);
    }
    // Runs the checks and keeps the first line of each finding, in the order they were reported.
    // The comparison in the table is therefore strict about order as well as content; the advice
    // under the headline is left to the second test.
    std::vector<std::string> headlines() {
        discard_pending_words();
        std::vector<Finding> findings;
        check_knowledge_base(&findings);
        std::vector<std::string> lines;
        for (const Finding& f : findings)
            lines.push_back(finding_lines(f).front());
        return lines;
    }
};

// A consultation that finds car|fault from two questions.
void clean_base(ChecksTest* t) {
    // Runs after the base lambda, which has made car|fault attribute 1 and car|lights attribute 2,
    // so car|fuel becomes 3 here. Attributes that a case adds later start at 4, as car|colour and
    // car|advice do.
    t->ask("car|fuel", "What does the gauge show?");
    // With one value at most, car|lights cannot be dim and bright together. That keeps rules 1 and
    // 2 from conflicting in the case that makes car|fault single-valued too.
    t->flag("car|lights", PROP_SINGLE_VALUED);
    t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
    t->make_rule({"car|lights is bright", "car|fuel is empty"}, {"car|fault is fuel"});
}

// Builds each small base in a fresh engine and compares all its headlines with the list. A case
// thus fails on a finding too many as well as on one that is missing, which is why the bases ask
// every question they do not mean to test.
TEST_F(ChecksTest, TableOfBasesGivesExactlyTheirFindings) {
    struct Case {
        const char* name;
        std::function<void(ChecksTest*)> build;
        std::vector<std::string> expected;
    };
    // Every base but the last has the goal car|fault and the question for
    // car|lights; each asks the others it tests.
    auto base = [&](ChecksTest* t) {
        // The order fixes the numbers in the expected texts: car|fault becomes goal 1 and
        // attribute 1, then car|lights becomes attribute 2.
        t->goal(t->at("car|fault"));
        t->ask("car|lights", "How bright are the lights?");
    };
    auto smell = [&](ChecksTest* t) { t->ask("car|smell", "Does it smell of petrol?"); };
    const Case cases[] = {
        {"clean",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
         },
         {}},
        {"duplicate rules",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
             // The same premises as rule 2 in the other order, so the match must not depend on how
             // they are arranged. The finding names the later rule first.
             t->make_rule({"car|fuel is empty", "car|lights is bright"}, {"car|fault is fuel"});
         },
         {"warning: redundancy: rule 3, rule 2"}},
        {"subsumed rule",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
             smell(t);
             // Whenever this rule holds, rule 1 holds as well and concludes the same value, so the
             // premise on car|smell adds nothing.
             t->make_rule({"car|lights is dim", "car|smell is yes"}, {"car|fault is battery"});
         },
         {"warning: redundancy: rule 3, rule 1"}},
        {"repeated conclusion",
         [&](ChecksTest* t) {
             base(t);
             // Both conclusions belong to one rule, so the headline names that rule alone.
             t->make_rule({"car|lights is dim"}, {"car|fault is battery", "car|fault is battery"});
         },
         {"warning: redundancy: rule 1"}},
        {"conflicting rules",
         [&](ChecksTest* t) {
             base(t);
             // The conflict depends on this flag: only when car|fault takes a single value do
             // battery, fuel and flooded shut each other out.
             t->flag("car|fault", PROP_SINGLE_VALUED);
             clean_base(t);
             smell(t);
             // car|smell is independent of the lights and the fuel, so this rule can be true along
             // with rule 1 or with rule 2. That makes two findings, one for each pair.
             t->make_rule({"car|smell is yes"}, {"car|fault is flooded"});
         },
         {"warning: conflict: rule 1, rule 3, attribute 1 car|fault",
          "warning: conflict: rule 2, rule 3, attribute 1 car|fault"}},
        {"rules whose premises exclude each other do not conflict",
         [&](ChecksTest* t) {
             base(t);
             t->flag("car|fault", PROP_SINGLE_VALUED);
             t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
             // The conclusions would clash on a single-valued attribute, but "is dim" and "is not
             // dim" at one level cannot both be met, so the two rules are never true together.
             t->make_rule({"car|lights is not dim"}, {"car|fault is fuel"});
         },
         {}},
        {"is and is not of one value",
         [&](ChecksTest* t) {
             base(t);
             t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
             smell(t);
             // car|fault is not single-valued here. Concluding a value and denying the same value
             // is a conflict without the flag.
             t->make_rule({"car|smell is yes"}, {"car|fault is not battery"});
         },
         {"warning: conflict: rule 1, rule 2, attribute 1 car|fault"}},
        {"premises that contradict each other",
         [&](ChecksTest* t) {
             base(t);
             t->ask("car|age", "How old is it?");
             t->flag("car|age", PROP_SINGLE_VALUED);
             // No single number is above 5 and below 3, so the rule can never be true. That is an
             // error, while a conflict between two rules is a warning.
             t->make_rule({"car|age > 5", "car|age < 3"}, {"car|fault is wear"});
             // car|lights has no single-valued flag, yet the rule is still an error: both premises
             // speak of the one value dim, at the same level.
             t->make_rule({"car|lights is dim", "car|lights is not dim"}, {"car|fault is battery"});
             // Several values may hold both: no finding.
             t->ask("car|fuel", "What does the gauge show?");
             t->make_rule({"car|fuel > 5", "car|fuel < 3"}, {"car|fault is fuel"});
         },
         {"error: conflict: rule 1", "error: conflict: rule 2"}},
        // Sound, not clever: premises a consultation can meet together.
        {"is a and is not a at a higher level can both hold with several values",
         [&](ChecksTest* t) {
             base(t);
             // Built by hand because make_rule would give both premises the level 0.2. With 0.2
             // and 0.8 the pair is no contradiction, unlike the same two premises at equal levels
             // in the case before.
             Rule* r = t->rule();
             const auto p = t->parse("car|lights is dim");
             t->premise(r, p.attribute, REL_IS, "dim", 0.2);
             t->premise(r, p.attribute, REL_IS_NOT, "dim", 0.8);
             t->conclude(r, t->at("car|fault"), REL_IS, "battery");
         },
         {}},
        {"= 5 and <> 5 never hold together, so their rules do not conflict",
         [&](ChecksTest* t) {
             base(t);
             // car|age gets a question but no single-valued flag, so what keeps the rules apart is
             // the pair = 5 and <> 5 alone. The premise on the lights in rule 1 has no counterpart
             // in rule 2.
             t->ask("car|age", "How old is it?");
             t->flag("car|fault", PROP_SINGLE_VALUED);
             t->make_rule({"car|lights is dim", "car|age = 5"}, {"car|fault is battery"});
             t->make_rule({"car|age <> 5"}, {"car|fault is wear"});
         },
         {}},
        {"what a copy below a class holds counts for the class",
         [&](ChecksTest* t) {
             base(t);
             Object* animal = t->object("animal");
             Attribute* covering = t->attribute(animal, "covering");
             // On the class itself the choices are switched off and there is no question text.
             // Taken alone, animal|covering would earn a finding for its generic question and
             // another for the value fur, which no rule concludes.
             property_set_flag(covering, PROP_OFFER_CHOICES, true, false);
             t->object("pet", animal);
             // The covering of pet is its own copy, found and not made here. The choices and the
             // question set on it are what must clear the class of both findings.
             Attribute* copy = t->find("pet", "covering");
             property_set_flag(copy, PROP_OFFER_CHOICES, true, true);
             property_set_text(copy, PROP_QUESTION_TEXT, true, "What covers it?");
             t->make_rule({"car|lights is dim", "animal|covering is fur"},
                          {"car|fault is battery"});
         },
         {}},
        {"a cycle",
         [&](ChecksTest* t) {
             base(t);
             // Rule 1 needs car|battery, which only rule 2 concludes, and rule 2 needs car|fault,
             // which only rule 1 concludes. The headline walks this loop and closes with the rule
             // it began with.
             t->make_rule({"car|lights is dim", "car|battery is flat"}, {"car|fault is battery"});
             t->make_rule({"car|fault is battery"}, {"car|battery is flat"});
         },
         {"warning: circularity: rule 1 -> attribute 3 car|battery -> rule 2 -> attribute 1 "
          "car|fault -> rule 1"}},
        {"a goal nothing finds",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
             // car|advice has no rule that concludes it and no question, so this second goal can
             // never be found. The headline names it twice, as goal 2 and as attribute 4.
             t->goal(t->at("car|advice"));
         },
         {"error: deficiency: goal 2 car|advice, attribute 4 car|advice"}},
        {"an attribute asked with the generic text",
         [&](ChecksTest* t) {
             base(t);
             // car|radio is the one attribute here that is tested without a question text or a
             // rule to conclude it; the headline adds the rule that tests it.
             t->make_rule({"car|lights is dim", "car|radio is silent"}, {"car|fault is battery"});
         },
         {"warning: deficiency: attribute 3 car|radio, rule 1"}},
        {"values a premise can never meet",
         [&](ChecksTest* t) {
             base(t);
             t->ask("car|age", "How old is it?");
             t->flag("car|age", PROP_NUMERIC_ONLY);
             // Rule 1 fails through its relation, since = cannot be met with the word dim even
             // though car|lights accepts words. Rule 2 fails through its attribute, since "old" is
             // no number and car|age takes only numbers.
             t->make_rule({"car|lights = dim"}, {"car|fault is battery"});
             t->make_rule({"car|age is old"}, {"car|fault is wear"});
         },
         {"error: deficiency: rule 1, attribute 2 car|lights",
          "error: deficiency: rule 2, attribute 3 car|age"}},
        {"a value no rule concludes and the question does not offer",
         [&](ChecksTest* t) {
             base(t);
             // Choices are offered unless switched off: the clean base tests the same value, which
             // no rule concludes either, and gets no note.
             t->flag("car|lights", PROP_OFFER_CHOICES, false);
             t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
         },
         {"note: deficiency: rule 1, attribute 2 car|lights"}},
        {"a rule no consultation tries",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
             t->ask("car|colour", "What colour is it?");
             // car|speed is no goal and no premise tests it, so nothing leads a consultation to
             // this rule. car|colour has its question, which leaves the rule as the only thing to
             // report.
             t->make_rule({"car|colour is red"}, {"car|speed is high"});
         },
         {"warning: deficiency: rule 3"}},
        {"an attribute only forward chaining after the goals tests is never asked",
         [&](ChecksTest* t) {
             base(t);
             smell(t);
             options.chain_forward_after_goals = 1;
             t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
             // Chaining forward from car|fault does reach this rule, so the rule itself is not
             // reported as untried. car|smell is, although it has a question, because nothing on
             // the way to the goal tests it.
             t->make_rule({"car|fault is battery", "car|smell is yes"}, {"car|advice is wait"});
         },
         {"warning: deficiency: attribute 3 car|smell, rule 2"}},
        {"attributes, objects and words nothing uses",
         [&](ChecksTest* t) {
             base(t);
             clean_base(t);
             // The call is made only for its effect: it creates car|colour, which no rule or goal
             // mentions.
             t->at("car|colour");
             t->object("boat");
             Word* a = word_intern("lorry");
             Word* b = word_intern("truck");
             // Being synonyms of each other does not count as a use, so both words are reported.
             word_join_synonyms(a, b);
         },
         {"note: deficiency: attribute 4 car|colour", "note: deficiency: object 2 boat",
          "note: deficiency: word 13 lorry", "note: deficiency: word 14 truck"}},
        {"files and programs that are not found",
         [&](ChecksTest* t) {
             base(t);
             // The missing names sit in three places: a TEXT conclusion, the information text of
             // an attribute, and a call in the value of a premise. The first and last are reported
             // under their rule, the second under its attribute.
             t->make_rule({"car|lights is dim"},
                          {"car|fault is battery", "car|notes TEXT no-such-notes.txt"});
             property_set_text(t->at("car|lights"), PROP_INFO_TEXT, true, "no-such-info.txt");
             t->make_rule({"car|fuel = no_such_program(1)"}, {"car|fault is fuel"});
         },
         {"warning: deficiency: rule 1", "warning: deficiency: attribute 2 car|lights",
          "warning: deficiency: rule 2"}},
        {"SetValue naming its attribute by words leaves the other checks on",
         [&](ChecksTest* t) {
             base(t);
             // Made before the rules so that car|mood is attribute 3 and car|radio becomes 4, as
             // the expected headline says.
             t->at("car|mood");
             List* follow_up = list_create();
             // The attribute is given as two separate words, car and mood, and not as one
             // reference.
             parse_expression(follow_up, "SetValue(car, mood, calm)");
             property_set_expression(t->at("car|fault"), PROP_FOLLOW_UP, true, follow_up);
             t->make_rule({"car|lights is dim", "car|radio is silent"}, {"car|fault is battery"});
             // car|mood has no question and no rule concludes it, yet no finding is expected,
             // since the SetValue above can give it the value. The warning for car|radio shows
             // that the checks still run for the other attributes.
             t->make_rule({"car|mood is calm"}, {"car|fault is none"});
         },
         {"warning: deficiency: attribute 4 car|radio, rule 1"}},
        {"no goals",
         [&](ChecksTest* t) {
             // Leaves out the base lambda, which would add a goal. The one note names no item, and
             // rule 1 is not also reported as never tried.
             t->ask("car|lights", "How bright are the lights?");
             t->make_rule({"car|lights is dim"}, {"car|fault is battery"});
         },
         {"note: deficiency:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp for the test, so each turn first ends that engine
        // and then starts a new one. Numbering begins again at 1, and the base of the last case is
        // left for the framework's own TearDown.
        TearDown();
        SetUp();
        c.build(this);
        EXPECT_EQ(headlines(), c.expected);
    }
}

TEST_F(ChecksTest, FindingsSayWhatToDoAndAreCounted) {
    goal(at("car|fault"));
    // Gives two warnings of different kinds: the repeated conclusion, and car|radio, which has no
    // question text.
    make_rule({"car|radio is silent"}, {"car|fault is battery", "car|fault is battery"});
    std::vector<Finding> findings;
    check_knowledge_base(&findings);
    // Stops the test here if the count is wrong, because findings[0] is read next.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(finding_lines(findings[0])[1],
              "    Rule 1 concludes car|fault is battery more than once: delete the repeated "
              "conclusion.");
    EXPECT_EQ(count_findings(findings, SEVERITY_WARNING), 2u);
    EXPECT_EQ(findings_summary(findings), "Errors: 0, warnings: 2, notes: 0.");
    // An empty list gets a sentence of its own and not three zero counts.
    EXPECT_EQ(findings_summary({}), "No findings.");
}

} // namespace
