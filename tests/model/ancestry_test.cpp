// Ancestor tests, which inference makes at every binding, allocate nothing
// once their room has grown; and they answer as a plain search would, on
// chains, forks, diamonds and damaged loops.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kb_fixture.h"
#include "model/inherit.h"
#include "model/objects.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

// The replacements below pair malloc with free themselves; GCC takes the
// free inside a replaced operator delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class Ancestry : public KbTest {
  protected:
    Object* object(const std::string& name) {
        Object* o = object_new();
        object_set_name(o, name);
        return o;
    }
    // Links without the parent check, as a damaged file may hold them.
    static void link(Object* child, Object* parent) {
        list_add(list_ensure(&child->parents), nullptr, NODE_REF, TAG_PARENTS, parent);
        list_add(list_ensure(&parent->children), nullptr, NODE_REF, TAG_CHILDREN, child);
    }
};

// A deep chain, a diamond with a long tail below it, a wide fork and a loop
// of single links.
TEST_F(Ancestry, AnswersOnEveryShapeOfHierarchyWithoutAllocating) {
    std::vector<Object*> chain;
    for (int i = 0; i < 2000; ++i) {
        chain.push_back(object("c" + std::to_string(i)));
        if (i) {
            ASSERT_TRUE(object_add_parent(chain[i], chain[i - 1]));
        }
    }
    Object* top = object("top");
    Object* left = object("left");
    Object* right = object("right");
    Object* bottom = object("bottom");
    object_add_parent(left, top);
    object_add_parent(right, top);
    object_add_parent(bottom, left);
    object_add_parent(bottom, right);
    Object* tail = bottom;
    for (int i = 0; i < 50; ++i) {
        Object* t = object("t" + std::to_string(i));
        object_add_parent(t, tail);
        tail = t;
    }
    Object* wide = object("wide");
    for (int i = 0; i < 300; ++i)
        object_add_parent(wide, object("w" + std::to_string(i)));
    Object* loop_a = object("loop a");
    Object* loop_b = object("loop b");
    link(loop_a, loop_b);
    link(loop_b, loop_a);
    Object* outsider = object("outsider");

    const struct {
        Object* ancestor;
        Object* of;
        bool expected;
    } cases[] = {
        {chain[0], chain[1999], true},
        {chain[1999], chain[0], false},
        {chain[1000], chain[1001], true},
        {chain[5], chain[5], false},
        {top, tail, true},
        {left, tail, true},
        {right, tail, true},
        {tail, top, false},
        {outsider, tail, false},
        {object_find_by_name("w299"), wide, true},
        {outsider, wide, false},
        {loop_b, loop_a, true},
        {loop_a, loop_a, true},
        {outsider, loop_a, false},
        {nullptr, tail, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_ancestor(c.ancestor, c.of), c.expected)
            << (c.ancestor ? object_name(c.ancestor) : "(none)") << " of " << object_name(c.of);
    allocations = 0;
    counting = true;
    bool all = true;
    for (int round = 0; round < 100; ++round)
        for (const auto& c : cases)
            all = all && is_ancestor(c.ancestor, c.of) == c.expected;
    counting = false;
    EXPECT_TRUE(all);
    EXPECT_EQ(allocations.load(), 0);
}

} // namespace
