/*
 * Exercises rules, their clauses and value expressions, and goals, with the stress on back links.
 * Adding a clause enters the rule in lists of the attribute and the word it names, and clearing or
 * deleting takes these uses away again. The lists show a record once however many uses it has,
 * while use_count gives the number. A word that loses its last use is deleted, so the tests look
 * it up by name afterwards instead of following the old pointer.
 */
#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

class Rules : public KbTest {
  protected:
    Attribute* colour = nullptr;
    void SetUp() override {
        KbTest::SetUp();
        options.confirm_creation = 0;
        colour = ensure_attribute("car", "colour");
    }
    // Asks for connective 1, which the first clause of a list does not keep.
    Clause clause(Word* value, double certainty = 1.0) {
        return Clause{1, 6, colour, value, nullptr, certainty};
    }
};

TEST_F(Rules, NewRulesTakeTheirNumberAsLabelWhenTheOptionSaysSo) {
    Rule* r = rule_new();
    EXPECT_EQ(r->label, r->number);
    EXPECT_EQ(r->priority, 50);
    EXPECT_EQ(r->active, 1);
    // With the option off, the label is 0 instead of following the number.
    options.label_new_rules = 0;
    EXPECT_EQ(rule_new()->label, 0);
    EXPECT_EQ(rule_find(r->number), r);
}

TEST_F(Rules, ClausesLinkBothWaysAndTheFirstConnectiveIsAnd) {
    Rule* r = rule_new();
    Word* red = word_intern("red");
    Clause c = clause(red);
    Clause* first = rule_add_clause(r, CLAUSES_PREMISES, &c);
    Clause* second = rule_add_clause(r, CLAUSES_PREMISES, &c);
    // The conclusions are a list of their own, so this clause is again a first one and gets
    // CONNECTIVE_AND.
    Clause* then = rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    EXPECT_EQ(first->connective, CONNECTIVE_AND);
    EXPECT_EQ(second->connective, CONNECTIVE_OR);
    EXPECT_EQ(then->connective, CONNECTIVE_AND);
    EXPECT_EQ(refs<Rule>(colour->premise_rules), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Rule>(colour->conclusion_rules), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Rule>(red->clause_users), (std::vector<Rule*>{r}));
    // A newly interned word waits in pending_words until something uses it; adding the clauses
    // took it off.
    EXPECT_FALSE(is_member(kb.pending_words, red));
}

// One word used by clauses of two lists: clearing one list must not let the
// word go while the other still points to it.
TEST_F(Rules, AWordSharedByTwoClauseListsOutlivesClearingOne) {
    Rule* r = rule_new();
    Word* red = word_intern("red");
    Clause c = clause(red);
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    rule_add_clause(r, CLAUSES_CONCLUSIONS_B, &c);
    rule_add_clause(r, CLAUSES_CONCLUSIONS_C, &c);
    rule_clear_clauses(r, CLAUSES_CONCLUSIONS_B);
    EXPECT_EQ(word_find_by_name("red"), red);
    EXPECT_EQ(refs<Rule>(red->clause_users), (std::vector<Rule*>{r}));
    // conclusion_rules covers the several conclusion lists together, so the clause in
    // CLAUSES_CONCLUSIONS_C still keeps r in it.
    EXPECT_EQ(refs<Rule>(colour->conclusion_rules), (std::vector<Rule*>{r}));
    // A null clause empties the list, which removes the last conclusion use of colour; the premise
    // use is untouched.
    rule_add_clause(r, CLAUSES_CONCLUSIONS_C, nullptr);
    EXPECT_EQ(list_first(colour->conclusion_rules), nullptr);
    EXPECT_EQ(refs<Rule>(colour->premise_rules), (std::vector<Rule*>{r}));
    rule_delete(r);
    EXPECT_EQ(word_find_by_name("red"), nullptr);
    EXPECT_EQ(list_first(colour->premise_rules), nullptr);
}

TEST_F(Rules, ValueExpressionsRegisterAndReleaseTheirUses) {
    Rule* r = rule_new();
    Object* o = object_new();
    object_set_name(o, "other");
    Attribute* other = attribute_new(o);
    Word* f = word_intern("f");
    List* e = list_create();
    expression_append_term(e, expr_term_new(TERM_ATTRIBUTE, other, 0, -1));
    expression_append_term(e, expr_term_new(TERM_FUNCTION, f, 1, -1));
    Clause c{0, 0, colour, nullptr, e, 1};
    rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    // An attribute read by an expression counts as a premise of the rule, even though the clause
    // is a conclusion.
    EXPECT_EQ(refs<Rule>(other->premise_rules), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Rule>(f->clause_users), (std::vector<Rule*>{r}));
    rule_clear_clauses(r, CLAUSES_CONCLUSIONS);
    EXPECT_EQ(list_first(other->premise_rules), nullptr);
    EXPECT_EQ(word_find_by_name("f"), nullptr);
}

TEST_F(Rules, NamesAreWordsAndABlankNameClearsIt) {
    Rule* r = rule_new();
    ASSERT_TRUE(rule_set_name(r, "first rule"));
    EXPECT_EQ(rule_name(r), "first rule");
    // A text of blanks means no name: the link is cleared and the unused word goes with it.
    ASSERT_TRUE(rule_set_name(r, "   "));
    EXPECT_EQ(r->rule_name, nullptr);
    EXPECT_EQ(word_find_by_name("first rule"), nullptr);
    EXPECT_FALSE(rule_set_name(r, "a\r\nb"));
}

TEST_F(Rules, DeleteClearsCurrent) {
    Rule* r = rule_new();
    kb.current_rule = r->number;
    rule_delete(r);
    EXPECT_EQ(kb.current_rule, 0);
    EXPECT_EQ(kb_count_rules(), 0u);
    EXPECT_EQ(rule_find(1), nullptr);
}

class Goals : public KbTest {};

TEST_F(Goals, DefaultsAttributeLinkAndDeletion) {
    options.confirm_creation = 0;
    Attribute* a = ensure_attribute("car", "speed");
    Attribute* b = ensure_attribute("car", "price");
    Goal* g = goal_new();
    EXPECT_EQ(g->number, 1);
    EXPECT_EQ(g->priority, 50);
    EXPECT_EQ(g->goal_setting_a, 1);
    EXPECT_EQ(g->goal_setting_b, 0);
    goal_set_attribute(g, a);
    goal_set_attribute(g, b);
    // Moving the goal to b must take it off the list of a.
    EXPECT_EQ(list_first(attribute_goals_on(a)), nullptr);
    EXPECT_EQ(refs<Goal>(attribute_goals_on(b)), (std::vector<Goal*>{g}));
    EXPECT_EQ(goal_find(1), g);
    goal_delete(g);
    EXPECT_EQ(list_first(attribute_goals_on(b)), nullptr);
    EXPECT_EQ(goal_find(1), nullptr);
}

TEST_F(Goals, TemporaryGoalsMoveNoCounterAndLeaveTheModifiedFlag) {
    Goal* t = goal_new_temporary(1);
    Goal* u = goal_new_temporary(0);
    EXPECT_EQ(t->number, 0);
    EXPECT_EQ(t->temporary, 1);
    EXPECT_EQ(u->temporary, 2);
    EXPECT_EQ(kb.goal_counter, 0);
    // Cleared after the two goals are made, so the check below speaks for the later steps, setting
    // the priority and deleting.
    kb.kb_modified = false;
    goal_set_priority(t, 10);
    goal_delete(t);
    EXPECT_FALSE(kb.kb_modified);
    EXPECT_EQ(goal_find(0), nullptr);
    EXPECT_EQ(refs<Goal>(kb.goals), (std::vector<Goal*>{u}));
}

// An expression that names one word twice releases it once.
TEST_F(Rules, TermsOfUnknownKindsAreRefused) {
    EXPECT_EQ(expr_term_new(4, nullptr, 0, -1), nullptr);
    EXPECT_EQ(expr_term_new(-1, nullptr, 0, -1), nullptr);
    ExprTerm* op = expr_term_new(TERM_OPERATOR, colour, 3, 2);
    ASSERT_TRUE(op);
    // An operator term drops the target and the argument count it was given; here colour and 3 are
    // ignored.
    EXPECT_EQ(op->target, nullptr);
    EXPECT_EQ(op->arg_count, 0);
    EXPECT_EQ(op->operator_code, 2);
}

TEST_F(Rules, AnExpressionNamingAWordTwiceIsReleasedSafely) {
    Rule* r = rule_new();
    Word* x = word_intern("x");
    List* e = list_create();
    expression_append_term(e, expr_term_new(TERM_LITERAL, x, 0, -1));
    expression_append_term(e, expr_term_new(TERM_LITERAL, x, 0, -1));
    Clause c{0, 6, colour, x, e, 1};
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    // One use is the clause's value word and two are the literal terms. Deleting the rule has to
    // give back three uses and let x go after the last; dropping it sooner would leave the
    // remaining terms pointing at a deleted word.
    EXPECT_EQ(use_count(x->clause_users, r), 3u);
    rule_delete(r);
    EXPECT_EQ(word_find_by_name("x"), nullptr);
    EXPECT_EQ(kb_count_words(), 2u); // car and colour
}
