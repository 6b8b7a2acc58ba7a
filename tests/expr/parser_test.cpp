/*
 * Runs texts through the expression parser and back. parse_expression fills a node list, stored()
 * flattens that list into one comparable line, and render_expression turns it into text again.
 * Further tests cover references in angle brackets, which are resolved, created or refused, and
 * the helpers that recognise simple lists. Whether a question comes before a creation is steered
 * through options.confirm_creation and DialogScript, state shared with the code under test.
 */
#include <gtest/gtest.h>

#include <string>

#include "../model/kb_fixture.h"
#include "expr/helpers.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/objects.h"
#include "model/words.h"

namespace {

// The stored form in one line: terms by their text (functions with their
// argument count, unary minus as "neg"), group marks as "705(" and ")705".
std::string stored(const List* e) {
    std::string out;
    for (ListNode* n = list_first(e); n; n = node_next(n)) {
        if (!out.empty()) out += ' ';
        if (node_kind(n) == NODE_MARK) {
            const std::string code = std::to_string(node_tag(n));
            out += expression_mark_closes(n) ? ")" + code : code + "(";
            continue;
        }
        const ExprTerm* t = expression_term(n);
        switch (t->term_kind) {
        case TERM_OPERATOR:
            // The code indexes the string, so 0 gives + and 5 gives ^. The minus at index 4 only
            // fills the place, since code 4 is unary and becomes neg.
            out += t->operator_code == 4 ? "neg" : std::string(1, "+-*/-^"[t->operator_code]);
            break;
        case TERM_FUNCTION:
            out += word_text(static_cast<Word*>(t->target)) + "/" + std::to_string(t->arg_count);
            break;
        case TERM_ATTRIBUTE: {
            const Attribute* a = static_cast<Attribute*>(t->target);
            out += "<" + object_name(a->owner) + "|" + attribute_name(a) + ">";
            break;
        }
        default:
            out += "[" + word_text(static_cast<Word*>(t->target)) + "]";
            break;
        }
    }
    return out;
}

} // namespace

class Parser : public KbTest {
  protected:
    void SetUp() override {
        KbTest::SetUp();
        // With 0 an unknown reference is created without a question; tests about the question set
        // 1 themselves.
        options.confirm_creation = 0;
    }
};

// The marks differ by origin: 705 keeps written parentheses, 706 holds a group that had none, and
// 707 encloses a function's arguments, each in its own 706. Powers group from the left like the
// other operators, so 2^3^2 is (2^3)^2 = 64 and not 512. Unary minus binds before the power, so
// -2^2 is (-2)^2 = 4. A bare word as operand, as in x + 1, turns the whole text into one literal.
TEST_F(Parser, StoredFormsAndTheirRendering) {
    struct Case {
        const char* text;
        const char* form;
        const char* rendered;
    } cases[] = {
        {"p + q", "[p + q]", "\"p + q\""},
        {"1 + 2", "[1] [2] +", "1 + 2"},
        {"2*(3+4)", "[2] 705( [3] [4] + )705 *", "2 * (3 + 4)"},
        {"sin(1)", "707( 706( [1] )706 )707 sin/1", "sin(1)"},
        {"1+2*3", "[1] 706( [2] [3] * )706 +", "1 + 2 * 3"},
        {"8/2/2", "706( [8] [2] / )706 [2] /", "8 / 2 / 2"},
        {"2^3^2", "706( [2] [3] ^ )706 [2] ^", "2 ^ 3 ^ 2"},
        {"-2^2", "706( [2] neg )706 [2] ^", "-2 ^ 2"},
        {"5 - -3", "[5] 706( [3] neg )706 -", "5 - -3"},
        {"2 * -4", "[2] 706( [4] neg )706 *", "2 * -4"},
        {"2 * +3", "[2 * +3]", "\"2 * +3\""},
        {"x + 1", "[x + 1]", "\"x + 1\""},
        {"max(1,2)", "707( 706( [1] )706 706( [2] )706 )707 max/2", "max(1,2)"},
        {"f(1,,2)", "[f(1,,2)]", "\"f(1,,2)\""},
        {"\"a+b\"", "[a+b]", "\"a+b\""},
        {"1e-3", "[1e-3]", "1e-3"},
        {"1 - 3", "[1] [3] -", "1 - 3"},
        {"(5)", "[(5)]", "\"(5)\""},
        {"5", "[5]", "5"},
        {"", "[]", "\"\""},
        {"red car", "[red car]", "\"red car\""},
        {"red", "[red]", "red"},
        {"(1+2", "705( [1] [2] + )705", "(1 + 2)"},
        {"3) + 4", "[3]", "3"},
        {"f()", "707( )707 f/0", "f()"},
        {"f(g(1), 2)", "707( 706( 707( 706( [1] )706 )707 g/1 )706 706( [2] )706 )707 f/2",
         "f(g(1),2)"},
    };
    for (const Case& c : cases) {
        List* e = list_create();
        EXPECT_TRUE(parse_expression(e, c.text)) << c.text;
        EXPECT_EQ(stored(e), c.form) << c.text;
        EXPECT_EQ(render_expression(e), c.rendered) << c.text;
        // Rendering may change blanks and quotes but not structure, so the rendered text has to
        // parse to the same stored form.
        List* again = list_create();
        parse_expression(again, render_expression(e));
        EXPECT_EQ(stored(again), stored(e)) << "reparsed " << c.text;
        release_expression(e);
        release_expression(again);
    }
}

TEST_F(Parser, ReferencesResolveOrAreCreatedOrStayLiterals) {
    Attribute* size = ensure_attribute("big dog", "size");
    List* e = list_create();
    ASSERT_TRUE(parse_expression(e, "<big dog | size> * 2"));
    EXPECT_EQ(stored(e), "<big dog|size> [2] *");
    EXPECT_EQ(render_expression(e), "<big dog | size> * 2");
    release_expression(e);

    e = list_create();
    ASSERT_TRUE(parse_expression(e, "<color>"));
    // A reference without a bar names only an object, yet it yields an attribute record: its name
    // is null and its owner is that object.
    Attribute* colour = single_attribute(e);
    ASSERT_TRUE(colour);
    EXPECT_EQ(object_name(colour->owner), "color");
    EXPECT_EQ(colour->name, nullptr);
    EXPECT_EQ(render_expression(e), "<color>");
    release_expression(e);

    options.confirm_creation = 1;
    // The answer to the question is now No. The parse then fails, makes no cat, and keeps the
    // whole text as one literal.
    DialogScript::answer = false;
    e = list_create();
    EXPECT_FALSE(parse_expression(e, "<cat|tail> + 1"));
    EXPECT_EQ(DialogScript::asked, (std::vector<int>{307}));
    EXPECT_EQ(object_find_by_name("cat"), nullptr);
    EXPECT_EQ(stored(e), "[<cat|tail> + 1]");
    release_expression(e);
    EXPECT_FALSE(check_expression_text("<cow>"));
    EXPECT_TRUE(check_expression_text("<big dog|size>"));
    (void)size;
}

TEST_F(Parser, MissingReferencesAreFoundWithoutMakingAnything) {
    ensure_attribute("big dog", "size");
    options.confirm_creation = 1;
    struct Case {
        const char* text;
        bool makeable;
        const char* missing; // object|attribute, a blank between two
    } cases[] = {
        {"<big dog | size> * 2", true, ""},
        {"<cat|tail> + <cat | tail> - <cow>", true, "cat|tail cat|tail cow|"},
        {"<a|b|c>", true, "a|b|c"},
        {"plain words and 3", true, ""},
        {"<|tail> + <cat|tail>", false, ""},
        {"<unclosed", true, ""},
        {"two\r\nlines <cat|tail>", false, ""},
    };
    const size_t records = kb_count_objects() + kb_count_attributes() + kb_count_words();
    for (const Case& c : cases) {
        std::vector<MissingReference> missing;
        EXPECT_EQ(expression_missing_references(c.text, &missing), c.makeable) << c.text;
        std::string names;
        for (const MissingReference& m : missing)
            names += (names.empty() ? "" : " ") + m.object + "|" + m.attribute;
        if (c.makeable) {
            // Names are compared only for makeable texts. The second case gives cat|tail twice,
            // then cow|: repeats stay, blanks around the bar go, and a missing attribute is empty.
            EXPECT_EQ(names, c.missing) << c.text;
        }
    }
    EXPECT_TRUE(DialogScript::asked.empty());
    EXPECT_EQ(kb_count_objects() + kb_count_attributes() + kb_count_words(), records);
    EXPECT_EQ(list_first(kb.pending_words), nullptr);
}

TEST_F(Parser, ScratchChecksLeaveNoPendingWords) {
    EXPECT_TRUE(check_expression_text("brand new words"));
    EXPECT_EQ(word_find_by_name("brand new words"), nullptr);
    EXPECT_EQ(list_first(kb.pending_words), nullptr);
}

// The list stays empty on this failure, unlike after a refused reference, whose text remains as a
// literal.
TEST_F(Parser, TextsHoldingTheSeparatorAreNotStored) {
    List* e = list_create();
    EXPECT_FALSE(parse_expression(e, "two\r\nlines"));
    EXPECT_EQ(list_first(e), nullptr);
    release_expression(e);
}

TEST_F(Parser, Helpers) {
    Attribute* a = ensure_attribute("car", "speed");
    struct Case {
        const char* text;
        bool literal, attribute, owner, any;
    } cases[] = {
        {"fast", true, false, false, false},
        {"<car|speed>", false, true, false, false},
        {"ObjectName(<car|speed>)", false, false, true, false},
        {"Any(1, 2)", false, false, false, true},
        {"1 + 2", false, false, false, false},
    };
    for (const Case& c : cases) {
        List* e = list_create();
        parse_expression(e, c.text);
        EXPECT_EQ(single_literal(e) != nullptr, c.literal) << c.text;
        // Comparing with a, not with null, also catches a wrong attribute where one is expected.
        EXPECT_EQ(single_attribute(e) == a, c.attribute) << c.text;
        EXPECT_EQ(object_name_target(e) == a->owner, c.owner) << c.text;
        EXPECT_EQ(is_any_call(e), c.any) << c.text;
        release_expression(e);
    }
}

TEST_F(Parser, RenderingIsBoundedAndCopesWithDeepNesting) {
    List* e = list_create();
    parse_expression(e, "2 * (3 + 4)");
    // The buffer form appends to what is there and stops at the size: 8 bytes hold the x, six
    // rendered characters and the terminating zero.
    char out[8] = "x";
    render_expression(out, sizeof out, e);
    EXPECT_STREQ(out, "x2 * (3");
    release_expression(e);

    // Parsing, rendering and releasing must all cope with this depth, where a stack frame for each
    // level could exhaust the stack. All 50000 written pairs come back.
    constexpr int DEPTH = 50000;
    const std::string deep = std::string(DEPTH, '(') + "1+2" + std::string(DEPTH, ')');
    e = list_create();
    ASSERT_TRUE(parse_expression(e, deep));
    EXPECT_EQ(render_expression(e),
              std::string(DEPTH - 1, '(') + "(1 + 2" + std::string(DEPTH, ')'));
    release_expression(e);
}
