/*
 * Checks kb_reindex, which makes back links, inheritance links, numbers and counters agree with
 * the forward links held in the records. The tests either build through the model operations,
 * which must leave nothing to repair, or write fields and lists directly to create a mismatch.
 * kb_reindex returns the number of repairs and can report through its argument how many of them
 * rebuilt something missing. Where a second run follows, its 0 shows that the first one finished
 * the work.
 */
#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

class Reindex : public KbTest {
  protected:
    void SetUp() override {
        KbTest::SetUp();
        options.confirm_creation = 0;
    }
};

TEST_F(Reindex, AKnowledgeBaseBuiltByTheOperationsNeedsNoRepair) {
    Attribute* colour = ensure_attribute("car", "colour");
    Object* sports = ensure_object("sports car");
    object_add_parent(sports, colour->owner);
    // propagate gives sports car its own copy of colour, with inherited_from pointing back at the
    // original.
    propagate(sports);
    Rule* r = rule_new();
    rule_set_name(r, "r1");
    Word* red = word_intern("red");
    Clause c{0, 6, colour, red, nullptr, 1};
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    Value v{6, red, 1};
    add_value(colour, &v, 1);
    goal_set_attribute(goal_new(), colour);
    word_join_synonyms(red, word_intern("crimson"));
    EXPECT_EQ(kb_reindex(), 0u);
    EXPECT_EQ(use_count(red->clause_users, r), 2u);
    EXPECT_EQ(attribute_find_in("sports car", "colour")->inherited_from, colour);
    EXPECT_EQ(word_synonyms(word_find_by_name("crimson")), word_synonyms(red));
    // One of r's two uses of red goes and the premise keeps the other, so r must stay listed.
    rule_clear_clauses(r, CLAUSES_CONCLUSIONS);
    EXPECT_EQ(refs<Rule>(red->clause_users), (std::vector<Rule*>{r}));
}

TEST_F(Reindex, WhereUsedListsFollowTheForwardLinks) {
    Object* o = object_new();
    Attribute* a = attribute_new(o);
    Attribute* b = attribute_new(o);
    Word* name = word_new();
    word_set_name(name, "size");
    Rule* r = rule_new();
    // A reader's raw work: forward links without back links, and a stale
    // back link that nothing supports.
    o->name = name;
    a->name = name;
    list_append(list_ensure(word_list_slot(name, TAG_RULE_USERS)), NODE_REF, TAG_RULE_USERS, r);
    list_append(list_ensure(&name->attribute_names), NODE_REF, TAG_ATTRIBUTE_NAMES, b);
    list_append(name->attribute_names, NODE_REF, TAG_ATTRIBUTE_NAMES, a);
    list_append(name->attribute_names, NODE_REF, TAG_ATTRIBUTE_NAMES, a);
    size_t rebuilt = 0;
    // r and b are dropped because neither has this word as its name, and a needs one entry for its
    // one link.
    EXPECT_EQ(kb_reindex(&rebuilt), 4u); // object name missing; rule, b and the duplicate wrong
    EXPECT_EQ(rebuilt, 1u) << "only the missing object name lost nothing";
    EXPECT_EQ(refs<Object>(name->object_names), (std::vector<Object*>{o}));
    EXPECT_EQ(refs<Attribute>(name->attribute_names), (std::vector<Attribute*>{a}));
    EXPECT_EQ(list_first(word_list(name, TAG_RULE_USERS)), nullptr);
    EXPECT_EQ(object_find_by_name("size"), o);
    EXPECT_EQ(kb_reindex(), 0u);
}

// What a hand-written file leaves out (every where-used entry, the children,
// the counters) is rebuilt, and all of it counts as rebuilt, not as damage.
TEST_F(Reindex, WhatTheRecordsImplyIsRebuilt) {
    Object* car = object_new();
    Object* sports = object_new();
    Word* name = word_new();
    word_set_name(name, "colour");
    Attribute* colour = attribute_new(car);
    Rule* r = rule_new();
    Word* red = word_intern("red");
    Clause c{0, 6, colour, red, nullptr, 1};
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    object_add_parent(sports, car);
    // Set directly rather than through attribute_set_name, so the word gets no entry for colour.
    colour->name = name;
    for (List* list : {red->clause_users, colour->premise_rules, car->children})
        clear_members(list);
    kb.rule_counter = kb.object_counter = kb.attribute_counter = kb.word_counter = 0;
    size_t rebuilt = 0;
    const size_t repairs = kb_reindex(&rebuilt);
    EXPECT_GT(repairs, 0u);
    // Equal counts mean that nothing was thrown away: the cleared lists, the missing name entry
    // and the counters were filled in from the records.
    EXPECT_EQ(rebuilt, repairs);
    EXPECT_EQ(refs<Rule>(red->clause_users), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Rule>(colour->premise_rules), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Object>(car->children), (std::vector<Object*>{sports}));
    EXPECT_EQ(refs<Attribute>(name->attribute_names), (std::vector<Attribute*>{colour}));
    EXPECT_EQ(kb.object_counter, 2);
    EXPECT_EQ(kb_reindex(), 0u);
}

TEST_F(Reindex, LoopsNumbersAndCountersAreRepaired) {
    Object* a = object_new();
    Object* b = object_new();
    object_add_parent(b, a);
    list_append(list_ensure(&a->parents), NODE_REF, TAG_PARENTS, b); // closes a loop
    Attribute* x = attribute_new(a);
    Attribute* y = attribute_new(b);
    y->inherited_from = x;
    // While the loop stands, a and b are ancestors of one another, so this link can be judged only
    // after the loop is cut.
    x->inherited_from = y; // b is no ancestor of a
    Word* w1 = word_new();
    Word* w2 = word_new();
    w2->number = w1->number; // a duplicate, set as a reader would
    kb.word_counter = 0;
    kb.object_counter = 1;
    EXPECT_GT(kb_reindex(), 0u);
    EXPECT_FALSE(is_ancestor(a, a));
    EXPECT_FALSE(is_ancestor(b, a));
    // The link from b up to a, made by the operation, survives; the one appended by hand is cut.
    EXPECT_EQ(refs<Object>(a->children), (std::vector<Object*>{b}));
    EXPECT_EQ(x->inherited_from, nullptr);
    EXPECT_EQ(y->inherited_from, x);
    // Which word is renumbered is left open; what counts is that the numbers differ and that a
    // lookup by either reaches its own word.
    EXPECT_NE(w1->number, w2->number);
    EXPECT_EQ(word_find(w1->number), w1);
    EXPECT_EQ(word_find(w2->number), w2);
    EXPECT_EQ(kb.object_counter, 2);
    EXPECT_GE(kb.word_counter, 2);
}
