// Hierarchies and expressions tens of thousands deep load and save without
// recursion.
#include <gtest/gtest.h>

#include "kb_test_support.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"

namespace {

// Builds a file in memory as tag and value lines with "\n" as separator. A pair without a value
// still writes its empty line, since the reader takes fields two at a time.
struct Text {
    std::string s;
    void pair(int tag, const std::string& value = "") {
        s += std::to_string(tag) + "\n" + value + "\n";
    }
    // A literal 0 ends up here as well: int to long is a standard conversion, which is preferred
    // to building a string from a null pointer.
    void pair(int tag, long value) { pair(tag, std::to_string(value)); }
};

constexpr int DEPTH = 30000;

// Makes a chain in which object i names i - 1 by tag 218 and i + 1 by tag 222, while attribute i
// inherits from attribute i - 1 by tag 219. The ends leave out the link that would point outside 1
// to DEPTH. Blocks open and close with the same tag.
std::string deep_file() {
    Text t;
    t.pair(2001, "Corvane Thessalmount knowledge base file");
    t.pair(300);
    t.pair(301, 1);
    t.pair(302, "7");
    t.pair(310, 1);
    t.pair(300);
    for (int i = 1; i <= DEPTH; ++i) {
        t.pair(200);
        t.pair(201, i);
        t.pair(202, 0);
        if (i > 1) t.pair(218, i - 1);
        if (i < DEPTH) t.pair(222, i + 1);
        t.pair(203);
        t.pair(204, i);
        t.pair(205, 0);
        if (i > 1) t.pair(219, i - 1);
        // Only attribute 1 gets an expression: DEPTH terms with 705 set to 0, one literal naming
        // word 1, then DEPTH terms with 705 set to 1, so the literal lies 30,000 levels deep.
        if (i == 1) {
            t.pair(211);
            for (int k = 0; k < DEPTH; ++k) {
                t.pair(700);
                t.pair(705, 0);
                t.pair(700);
            }
            t.pair(700);
            t.pair(701, 0);
            t.pair(702, 1);
            t.pair(700);
            for (int k = 0; k < DEPTH; ++k) {
                t.pair(700);
                t.pair(705, 1);
                t.pair(700);
            }
            t.pair(211);
        }
        t.pair(203);
        t.pair(200);
    }
    return t.s;
}

TEST(Deep, HierarchiesAndExpressionsTensOfThousandsDeep) {
    script_dialogs();
    const std::string dir = temp_dir();
    const std::string bytes = deep_file();
    fresh_kb();
    ASSERT_EQ(kb_load_bytes(bytes, nullptr), KB_LOADED);
    EXPECT_FALSE(kb.missing_references);
    Object* bottom = object_find(DEPTH);
    ASSERT_TRUE(bottom);
    EXPECT_TRUE(is_ancestor(object_find(1), bottom));
    EXPECT_TRUE(in_chain(attribute_find(1), attribute_find(DEPTH)));
    // The 30,000 terms before the literal, the literal itself and the 30,000 after it make 60,001.
    EXPECT_EQ(list_count(attribute_expression_a(attribute_find(1)), 0, 0), 2 * DEPTH + 1);
    ASSERT_TRUE(kb_save(dir + "deep.kb"));
    const std::string saved = file_bytes(dir + "deep.kb");
    // The comparison starts from the saved bytes, because the handmade input leaves out fields
    // that a save may write.
    EXPECT_EQ(load_and_save(saved, dir), saved);
}

} // namespace
