/*
 * Exercises the pooled, doubly linked list: adding, removing, finding, copying, grouping, sorting
 * and the typed views. Most tests build a small list, change it through one or two operations and
 * read it back from head to tail, as texts, tags or pointers. The node's kind decides who owns its
 * payload: texts, numbers and nested lists belong to the list and go back to their pools with it,
 * while references are only pointers. The pools are shared by the whole program, so a test of
 * leaks compares counts with those at its start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pool.h"
#include "model/list.h"
#include "model/text.h"

namespace {

// Casts each payload to a text chain without looking at the node's kind, so it fits only lists
// whose nodes are all NODE_TEXT.
std::vector<std::string> texts(const List* l) {
    std::vector<std::string> out;
    for (ListNode* n = list_first(l); n; n = node_next(n))
        out.push_back(text_string(static_cast<const TextChain*>(node_data(n))));
    return out;
}

// The caller owns the list returned and has to destroy it, even after list_append has put it into
// another list as a NODE_LIST.
List* of_texts(std::initializer_list<const char*> items) {
    List* l = list_create();
    for (const char* s : items)
        list_append(l, NODE_TEXT, 0, s);
    return l;
}

} // namespace

// A null position means the head; otherwise the new node goes behind the one given. From b the
// list grows to a b, then a b d, and c goes behind the second node, b, to give a b c d.
TEST(List, AddPlacesNodesAtHeadBehindAndAtTail) {
    List* l = of_texts({"b"});
    list_add(l, nullptr, NODE_TEXT, 0, "a");
    list_add(l, list_last(l), NODE_TEXT, 0, "d");
    list_add(l, node_next(list_first(l)), NODE_TEXT, 0, "c");
    EXPECT_EQ(texts(l), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(node_prev(list_first(l)), nullptr);
    EXPECT_EQ(node_next(list_last(l)), nullptr);
    EXPECT_EQ(node_prev(node_next(list_first(l))), list_first(l));
    list_remove(l, list_first(l));
    list_remove(l, list_last(l));
    EXPECT_EQ(texts(l), (std::vector<std::string>{"b", "c"}));
    list_destroy(l);
}

// The list holds its own copy of inner, so both are destroyed here, and the three pool counts must
// come back to where they began. The reference points at a local double, which the list must leave
// alone.
TEST(List, RemovingGivesOwnedPayloadsBack) {
    lists_init();
    const uint32_t nodes = pool_in_use(pools[POOL_LIST_NODES]);
    const uint32_t chunks = pool_in_use(pools[POOL_TEXT_CHUNKS]);
    const uint32_t numbers = pool_in_use(pools[POOL_LIST_NUMBERS]);
    List* l = list_create();
    double d = 2.5;
    list_append(l, NODE_NUMBER, 1, &d);
    list_append(l, NODE_TEXT, 2, std::string(70, 'x').c_str());
    List* inner = of_texts({"p", "q"});
    list_append(l, NODE_LIST, 3, inner);
    list_append(l, NODE_REF, 4, &d);
    EXPECT_EQ(node_number(list_first(l)), 2.5);
    list_destroy(l);
    list_destroy(inner);
    EXPECT_EQ(pool_in_use(pools[POOL_LIST_NODES]), nodes);
    EXPECT_EQ(pool_in_use(pools[POOL_TEXT_CHUNKS]), chunks);
    EXPECT_EQ(pool_in_use(pools[POOL_LIST_NUMBERS]), numbers);
}

// A null value gives a number or text node without a payload, but a NODE_LIST node gets an empty
// list of its own, which DeepNestingIsWalkedWithoutRecursion builds upon. Calls on a null list do
// nothing and give 0 or null, except that list_texts_blank gives 1, as there is no text that could
// be other than blank.
TEST(List, NullValuesAndNullArguments) {
    List* l = list_create();
    ListNode* n = list_append(l, NODE_NUMBER, 0, nullptr);
    EXPECT_EQ(node_data(n), nullptr);
    ListNode* t = list_append(l, NODE_TEXT, 0, nullptr);
    EXPECT_EQ(node_data(t), nullptr);
    ListNode* nested = list_append(l, NODE_LIST, 0, nullptr);
    ASSERT_NE(node_data(nested), nullptr);
    EXPECT_EQ(list_first(static_cast<List*>(node_data(nested))), nullptr);
    EXPECT_EQ(list_add(nullptr, nullptr, NODE_MARK, 0, nullptr), nullptr);
    EXPECT_EQ(list_remove(nullptr, n), 0);
    EXPECT_EQ(list_remove(l, nullptr), 0);
    EXPECT_EQ(list_count(nullptr, 0, 0), 0);
    EXPECT_EQ(node_kind(nullptr), 0);
    EXPECT_EQ(list_clear(nullptr), 0);
    EXPECT_EQ(list_concat(nullptr, l), 0);
    EXPECT_EQ(list_texts_blank(nullptr, 0), 1);
    list_destroy(l);
    list_destroy(nullptr);
}

// Zero as kind or tag matches anything. For {0, 7} the text, the number and the reference count
// and the "b" tagged 3 does not, which makes 3.
TEST(List, CountFindAndFindNthWithWildcards) {
    List* l = list_create();
    double d = 1;
    list_append(l, NODE_TEXT, 7, "a");
    list_append(l, NODE_NUMBER, 7, &d);
    list_append(l, NODE_TEXT, 3, "b");
    list_append(l, NODE_REF, 7, &d);
    struct Case {
        uint16_t kind, tag;
        int count;
    } cases[] = {{0, 0, 4}, {NODE_TEXT, 0, 2}, {0, 7, 3}, {NODE_TEXT, 3, 1}, {NODE_MARK, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(list_count(l, c.kind, c.tag), c.count) << c.kind << "/" << c.tag;
        EXPECT_EQ(list_find(l, c.kind, c.tag) != nullptr, c.count > 0);
        // Positions count from 1, so both 0 and one past the count find nothing.
        EXPECT_EQ(list_find_nth(l, c.kind, c.tag, 0), nullptr);
        EXPECT_EQ(list_find_nth(l, c.kind, c.tag, c.count + 1), nullptr);
    }
    EXPECT_EQ(list_find_nth(l, 0, 7, 3), list_last(l));
    EXPECT_EQ(list_find_nth(l, 0, 7, 2), node_next(list_first(l)));
    EXPECT_TRUE(list_contains(l, NODE_REF, 7, &d));
    // The same pointer under another tag is no match.
    EXPECT_FALSE(list_contains(l, NODE_REF, 3, &d));
    list_destroy(l);
}

// The nested list's own node carries tag 5 too, yet the search goes inside it and returns the 5
// there. It also comes before the 6, because a nested list is searched where it stands and not
// after its siblings.
TEST(List, FindDeepSearchesNestedListsAtTheirPlace) {
    List* l = list_create();
    list_append(l, NODE_TEXT, 0, "t");
    List* inner = list_create();
    double five = 5, six = 6;
    list_append(inner, NODE_NUMBER, 5, &five);
    list_append(l, NODE_LIST, 5, inner);
    list_append(l, NODE_NUMBER, 5, &six);
    ListNode* found = list_find_deep(l, 0, 5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(node_number(found), 5);
    list_destroy(l);
    list_destroy(inner);
}

TEST(List, DeepNestingIsWalkedWithoutRecursion) {
    // 100,000 levels: the walk must neither recurse nor give up.
    List* inner = list_create();
    double v = 9;
    list_append(inner, NODE_NUMBER, 9, &v);
    List* outer = inner;
    for (int i = 0; i < 100000; ++i) {
        List* wrap = list_create();
        ListNode* n = list_append(wrap, NODE_LIST, 1, nullptr);
        // Hang the previous level in without copying it.
        List* slot = static_cast<List*>(node_data(n));
        // list_concat moves the nodes out of outer and leaves it empty, so the destroy that
        // follows frees only the bare list and not the levels below.
        list_concat(slot, outer);
        list_destroy(outer);
        outer = wrap;
    }
    // The wrapping nodes carry tag 1, so only the number at the very bottom can match.
    ListNode* found = list_find_deep(outer, NODE_NUMBER, 9);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(node_number(found), 9);
    EXPECT_EQ(list_texts_blank(outer, 0), 0);
}

TEST(List, CopyConcatReplaceAndSwap) {
    List* a = of_texts({"x", "y"});
    List* b = list_create();
    ASSERT_TRUE(list_copy_into(b, a));
    // Replacing a node in the copy must not show in the source, which proves that the texts were
    // copied and not shared.
    list_replace(b, list_first(b), NODE_TEXT, 0, "z");
    EXPECT_EQ(texts(a), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(texts(b), (std::vector<std::string>{"z", "y"}));
    // Swapping the tail with the node before it turns z y into y z. The head has no node before
    // it, so there the swap is refused.
    EXPECT_TRUE(node_swap_prev(list_last(b)));
    EXPECT_FALSE(node_swap_prev(list_first(b)));
    EXPECT_EQ(texts(b), (std::vector<std::string>{"y", "z"}));
    // Concatenation empties b but does not free it, so b still has to be destroyed.
    ASSERT_TRUE(list_concat(a, b));
    EXPECT_EQ(list_first(b), nullptr);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"x", "y", "y", "z"}));
    EXPECT_EQ(node_prev(list_last(a))->next, list_last(a));
    list_destroy(a);
    list_destroy(b);
}

// The run from the first node to the last, both included, moves into a new nested list that takes
// its place. Thus a b c d becomes a [b c] d, three nodes, and the second call makes it a [[b c]
// d], two nodes.
TEST(List, GroupHangsARunIntoANestedList) {
    List* l = of_texts({"a", "b", "c", "d"});
    ListNode* b = node_next(list_first(l));
    ListNode* c = node_next(b);
    ListNode* g = list_group(l, 706, b, c);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(node_kind(g), NODE_LIST);
    EXPECT_EQ(node_tag(g), 706);
    EXPECT_EQ(list_count(l, 0, 0), 3);
    EXPECT_EQ(texts(static_cast<List*>(node_data(g))), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(node_prev(g), list_first(l));
    // Grouping up to the tail makes the group the tail.
    ListNode* g2 = list_group(l, 705, g, list_last(l));
    EXPECT_EQ(list_last(l), g2);
    EXPECT_EQ(list_count(l, 0, 0), 2);
    list_destroy(l);
}

// Each tag is the name's place in the source, so the expected tags spell out the order. Case is
// ignored: apple and Apple are equal, as are FIG and fig, and apples follows both spellings of the
// shorter word.
TEST(List, SortedCopyIsAscendingWithEqualKeysReversed) {
    List* src = list_create();
    const char* names[] = {"pear", "Apple", "fig", "apple", "FIG", "apples"};
    for (int i = 0; i < 6; ++i)
        list_append(src, NODE_TEXT, uint16_t(i + 1), names[i]);
    List* dst = list_create();
    // The copy must throw out what the target held before, or this entry would turn up among the
    // results.
    list_append(dst, NODE_TEXT, 0, "stale");
    ASSERT_TRUE(list_sorted_copy(dst, src, nullptr));
    std::vector<int> tags;
    for (ListNode* n = list_first(dst); n; n = node_next(n)) {
        EXPECT_EQ(node_kind(n), NODE_REF);
        tags.push_back(node_tag(n));
    }
    // apple (4) before Apple (2): equal keys in reverse source order.
    EXPECT_EQ(tags, (std::vector<int>{4, 2, 6, 5, 3, 1}));
    // The sorted list refers to the source's own texts, so its entries are usable only as long as
    // the source lives.
    EXPECT_EQ(node_data(list_first(dst)), node_data(list_find(src, 0, 4)));
    list_destroy(src);
    list_destroy(dst);
}

// The second argument names a tag to pass over. With 9 the filled text is skipped and the list
// counts as blank; with 0 nothing is skipped. A number makes a list not blank, even when its value
// is 0.
TEST(List, TextsBlank) {
    List* l = of_texts({"  ", ""});
    EXPECT_EQ(list_texts_blank(l, 0), 1);
    list_append(l, NODE_TEXT, 9, "not blank but tag 9");
    EXPECT_EQ(list_texts_blank(l, 9), 1);
    EXPECT_EQ(list_texts_blank(l, 0), 0);
    List* m = of_texts({" "});
    double d = 0;
    list_append(m, NODE_NUMBER, 0, &d);
    EXPECT_EQ(list_texts_blank(m, 0), 0);
    list_destroy(l);
    list_destroy(m);
}

// The typed views walk NODE_REF records in order; entries lets the body
// remove the node it is given, wherever it stands.
TEST(List, TypedViewsWalkAndEntriesMayRemoveTheirNode) {
    // Each record's value equals its index, so the first value left over also tells which address
    // first_item must return.
    int records[5] = {0, 1, 2, 3, 4};
    const struct {
        const char* name;
        bool (*remove)(int value);
        std::vector<int> left;
    } cases[] = {
        {"none", [](int) { return false; }, {0, 1, 2, 3, 4}},
        {"every one", [](int) { return true; }, {}},
        {"the first", [](int v) { return v == 0; }, {1, 2, 3, 4}},
        {"the last", [](int v) { return v == 4; }, {0, 1, 2, 3}},
        {"every other", [](int v) { return v % 2 == 0; }, {1, 3}},
    };
    for (const auto& c : cases) {
        List* l = list_create();
        for (int& r : records)
            list_append(l, NODE_REF, 0, &r);
        std::vector<int> visited, left;
        for (auto [n, item] : entries<int>(l)) {
            visited.push_back(*item);
            if (c.remove(*item)) list_remove(l, n);
        }
        for (const int* item : items<const int>(l))
            left.push_back(*item);
        // All five must be visited even when nodes vanish during the walk, so the way to the next
        // node cannot depend on the one just removed.
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4})) << c.name;
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(first_item<int>(l), c.left.empty() ? nullptr : &records[c.left[0]]) << c.name;
        list_destroy(l);
    }
    int visits = 0;
    for (int* item : items<int>(nullptr))
        visits += *item;
    for (auto [n, item] : entries<int>(nullptr))
        visits += n ? *item : 0;
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(first_item<int>(nullptr), nullptr);
    List* l = list_create();
    for (int& r : records)
        list_append(l, NODE_REF, 0, &r);
    // The first match in list order is returned: 3 is the first value above 2, although 4 fits as
    // well.
    EXPECT_EQ(find_item<int>(l, [](const int* v) { return *v > 2; }), &records[3]);
    EXPECT_EQ(find_item<int>(l, [](const int* v) { return *v > 9; }), nullptr);
    list_destroy(l);
}
