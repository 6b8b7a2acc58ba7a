// Knowledge bases in the text language: round trips through it from every
// sample and from generated bases, the canonical layout, names that need
// quoting, expressions in every shape, comments, and errors that point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/kb_gen.h"
#include "core/line_file.h"
#include "core/startup.h"
#include "expr/parser.h"
#include "kb_test_support.h"
#include "kbfile/kb_file.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_text.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/paths.h"
#include "reports/listings.h"
#include "reports/status_report.h"

namespace {

// Names without a suffix: the round trip test appends .kb to each. The plants sample is written by
// hand as text and has a test of its own.
const char* const SAMPLES[] = {"animals", "loan", "identify", "car", "credit"};

std::string sample_path(const std::string& name) {
    return std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + name;
}

// A report's lines without those that name the file or measure memory.
std::string report_text(const std::string& path) {
    std::string text, line;
    const std::string bytes = file_bytes(path);
    size_t at = 0;
    // A last line without a newline is still taken, because end then falls on the size of the
    // text: for "a\nb" the pieces are "a" and "b", and at becomes 4, which ends the loop.
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        line = bytes.substr(at, end - at);
        at = end + 1;
        // The first pattern matches an absolute path after the words, which differs between the
        // file first loaded and the one saved again. Memory figures change from run to run. Both
        // would make equal knowledge bases look different.
        if (line.find("knowledge base /") != std::string::npos ||
            line.find("available") != std::string::npos)
            continue;
        text += line + "\n";
    }
    return text;
}

// Every listing and the status report of the knowledge base.
std::string listings() {
    // The reports are joined into one string in the order of their kinds, the status report last,
    // so a single comparison covers them all. A report that cannot be written fails the test here
    // but does not stop the loop.
    std::string all;
    for (int kind = 0; kind < LISTING_KINDS; ++kind) {
        std::string path;
        EXPECT_EQ(make_listing_file(ListingKind(kind), &path), REPORT_WRITTEN);
        all += report_text(path);
    }
    std::string path;
    EXPECT_EQ(make_status_file(&path), REPORT_WRITTEN);
    return all + report_text(path);
}

// Equal texts; else the first line where they part (a diff of two large
// texts would take too long).
::testing::AssertionResult same_text(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    // Setting DUMP in the environment keeps both texts for an outside diff. The directory must
    // exist already, since opening a file for writing does not create one.
    if (getenv("DUMP")) {
        write_bytes("/tmp/kbst/a.txt", a);
        write_bytes("/tmp/kbst/b.txt", b);
    }
    size_t at = 0, line = 1;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        if (a[at++] == '\n') ++line;
    const size_t start = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    return ::testing::AssertionFailure() << "they part at line " << line << ":\n"
                                         << a.substr(start, 200) << "\n---\n"
                                         << b.substr(start, 200);
}

// The old knowledge base is discarded before the text is read, so whatever a test wants to compare
// with must be taken before this call.
bool load_text(const std::string& text, KbsDiagnostics* d = nullptr) {
    fresh_kb();
    return kbs_load_bytes(text, d);
}

// The scratch directory is made once for the whole suite, while the dialog script and dir are
// fresh for each test, so warnings and files of one test never show in the next.
class Kbs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(scratch_dir_create()); }
    static void TearDownTestSuite() { scratch_dir_remove(); }
    void SetUp() override {
        script_dialogs();
        dir = temp_dir();
    }
    // .kb -> .kbs -> .kb keeps every listing and the status report; the
    // text, read back, writes itself again byte for byte.
    void round_trip(const std::string& made_listings) {
        // The base to be tested must already be in kb, and made_listings must have been taken from
        // it. The text is taken first because load_text throws that base away; from then on only
        // the two strings stand for the original.
        const std::string text = kbs_text();
        KbsDiagnostics d;
        ASSERT_TRUE(load_text(text, &d)) << kbs_errors_text("made.kbs", d);
        EXPECT_FALSE(kb.missing_references);
        // Reading a text must not count as an edit, or the program would take a base that was just
        // loaded for one with unsaved changes.
        EXPECT_FALSE(kb.kb_modified);
        EXPECT_TRUE(same_text(listings(), made_listings));
        EXPECT_TRUE(same_text(kbs_text(), text));
        // The .kb is written from the base that came out of the text, and kb is emptied before
        // reading it. What is compared below has thus gone through both formats.
        ASSERT_TRUE(kb_save(dir + "back.kb"));
        fresh_kb();
        ASSERT_TRUE(kb_load(dir + "back.kb"));
        EXPECT_TRUE(same_text(listings(), made_listings));
        EXPECT_EQ(kbs_text(), text);
    }
    std::string dir;
};

TEST_F(Kbs, EverySampleGoesThroughTheTextAndBackWithTheSameListings) {
    for (const char* name : SAMPLES) {
        SCOPED_TRACE(name);
        fresh_kb();
        ASSERT_TRUE(kb_load(sample_path(name) + ".kb"));
        round_trip(listings());
    }
}

TEST_F(Kbs, AGeneratedBaseGoesThroughTheTextAndBack) {
    fresh_kb();
    KbGenFigures figures;
    ASSERT_TRUE(kb_generate(1, &figures));
    // Its .kb first, so that what goes into the text is what a file holds.
    ASSERT_TRUE(kb_save(dir + "generated.kb"));
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "generated.kb"));
    const std::string text = kbs_text();
    round_trip(listings());
}

TEST_F(Kbs, TheHandWrittenSampleIsInTheLayoutThisProgramWrites) {
    const std::string text = file_bytes(sample_path("plants.kbs"));
    KbsDiagnostics d;
    ASSERT_TRUE(load_text(text, &d)) << kbs_errors_text("plants.kbs", d);
    EXPECT_GE(kb_count_rules(), 20u);
    EXPECT_EQ(kbs_text(), text);
    // The instances hold their class's attributes, made on loading.
    const Attribute* a = attribute_find_in("fern", "temperature");
    ASSERT_NE(a, nullptr);
    // The same pointer is expected, not just an equal name: the copy on fern has to be linked to
    // the very attribute of plant it came from.
    EXPECT_EQ(a->inherited_from, attribute_find_in("plant", "temperature"));
}

// Names and texts that need quoting, escapes or bytes of another character
// set all read back as they were.
TEST_F(Kbs, AnyNameReadsBackAsItself) {
    // Left bare, many of these would be read as something else: a|b as an object and its
    // attribute, #first as a comment, <ref> as a reference, a@b as a value with a certainty.
    // Others hold quotes, backslashes, a tab or a byte that is not valid UTF-8, and the last is
    // empty.
    const char* const NAMES[] = {
        "big dog",   "a|b",           "say \"hi\"", "back\\slash", "Ölkännchen", "日本",
        "x#y",       "#first",        "unknown",    "not",         "(general)x", "1e-3",
        "tab\there", "\xB2 old byte", "<ref>",      "a@b",         "",
    };
    for (const char* name : NAMES) {
        SCOPED_TRACE(name);
        fresh_kb();
        Object* o = object_new();
        // The prefix keeps object, attribute and rule names from being empty in the last case, and
        // gives each a blank, so these names need quoting every time. The bare text is tested as a
        // value and as a literal in the premise.
        ASSERT_TRUE(object_set_name(o, std::string("thing ") + name));
        Attribute* a = attribute_new(o);
        ASSERT_TRUE(attribute_set_name(a, std::string("size ") + name));
        Value v{REL_IS, word_intern(name), 0.5};
        add_value(a, &v, 1.0);
        Rule* r = rule_new();
        ASSERT_TRUE(rule_set_name(r, (std::string("rule ") + name).c_str()));
        Clause c{};
        c.attribute = a;
        c.relation = REL_IS;
        c.certainty = 0.5;
        c.value_expression = list_create();
        expression_append_term(c.value_expression,
                               expr_term_new(TERM_LITERAL, word_intern(name), 0, -1));
        rule_add_clause(r, CLAUSES_PREMISES, &c);
        const std::string text = kbs_text();
        KbsDiagnostics d;
        ASSERT_TRUE(load_text(text, &d)) << text << kbs_errors_text("t.kbs", d);
        EXPECT_EQ(kbs_text(), text);
        const Attribute* back = attribute_find_in((std::string("thing ") + name).c_str(),
                                                  (std::string("size ") + name).c_str());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(list_first(back->values), nullptr);
        // Two equal texts would not show a word that was damaged the same way on each writing, so
        // the word read back is also compared with the original bytes.
        EXPECT_EQ(word_text(static_cast<const Value*>(list_first(back->values)->data)->word), name);
    }
}

// A quoted text is taken in runs between its escapes: each run whole, and a
// fault inside a run at its own column.
TEST(KbsTokens, QuotedTextsKeepEveryRunAndPlaceTheirFaults) {
    struct Case {
        const char* line;
        const char* text; // the first token's, when the line reads
        uint32_t column;  // else the fault's
        const char* found;
    };
    // Columns count characters and not bytes: in the fifth case the quote is column 1, the two
    // umlauts 2 and 3, a and b 4 and 5, and the bad byte 6. An unclosed quote is placed where it
    // opens, but a bad byte before the end of the line is reported first. Some literals are split
    // because a C++ hex escape takes in every hex digit that follows, and a, b, c and d are hex
    // digits.
    const Case CASES[] = {
        {"\"plain words\"", "plain words", 0, ""},
        {"\"a\\\"b\\\\c\\td\\x41\"", "a\"b\\c\tdA", 0, ""},
        {"\"\xC3\x96l \xE6\x97\xA5\tend\\n\"", "\xC3\x96l \xE6\x97\xA5\tend\n", 0, ""},
        {"\"\"", "", 0, ""},
        {"\"\xC3\x96\xC3\x96"
         "ab\xFF\"",
         nullptr, 6, "a byte that is not UTF-8"},
        {"\"ab\x01"
         "cd\"",
         nullptr, 4, "a control character"},
        {"\"ab\\q\"", nullptr, 4, "\\q"},
        {"\"\xC3\x96 open", nullptr, 1, "a quote that is not closed on its line"},
        {"\"ab\xC3", nullptr, 4, "a byte that is not UTF-8"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.line);
        std::vector<KbsToken> tokens;
        KbsLexError e;
        const bool read = kbs_tokenize(c.line, &tokens, &e);
        ASSERT_EQ(read, c.text != nullptr);
        if (read) {
            ASSERT_EQ(tokens.size(), 1u);
            EXPECT_EQ(tokens[0].kind, KBS_STRING);
            EXPECT_EQ(tokens[0].text, c.text);
            // The length is that of the source, in bytes, with quotes and escapes: "plain words"
            // in its quotes has length 13 although its text has 11 characters.
            EXPECT_EQ(tokens[0].length, std::string_view(c.line).size());
        } else {
            EXPECT_EQ(e.column, c.column);
            EXPECT_EQ(e.found, c.found);
        }
    }
}

// Every shape of value the editors can store reads back node for node;
// a shape they cannot give (a hand-made file's groups) goes in the raw form.
TEST_F(Kbs, ExpressionsReadBackNodeForNode) {
    struct Case {
        const char* typed;
        const char* written; // how the text writes it
    };
    // The first ten show the normal spacing and keep the parentheses that were typed. The last
    // four were each stored as one word, so the text quotes them; written bare, x + 1 would read
    // back as a sum.
    const Case CASES[] = {
        {"2*(3+4)", "2 * (3 + 4)"},
        {"1+2*3-4", "1 + 2 * 3 - 4"},
        {"-2^2", "-2 ^ 2"},
        {"5 - -3", "5 - -3"},
        {"8/2/2", "8 / 2 / 2"},
        {"max(1,2)", "max(1, 2)"},
        {"Any(red, blue)", "Any(red, blue)"},
        {"f()", "f()"},
        {"floor(<pot|size> * 100)", "floor(<pot|size> * 100)"},
        {"<pot>", "<pot>"},
        {"x + 1", "\"x + 1\""},
        {"(5)", "\"(5)\""},
        {"red car", "\"red car\""},
        {"1e-3", "\"1e-3\""},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.typed);
        fresh_kb();
        options.confirm_creation = 0;
        Object* o = object_new();
        object_set_name(o, "pot");
        Attribute* size = attribute_new(o);
        attribute_set_name(size, "size");
        // This attribute stays unnamed. It is what <pot> refers to, an object written without an
        // attribute.
        attribute_new(o);
        List* e = list_create();
        parse_expression(e, c.typed);
        property_set_expression(size, PROP_FORMULA, true, e);
        const std::string text = kbs_text();
        // The line end belongs to the pattern, so the formula has to stop there and cannot merely
        // begin as expected.
        EXPECT_NE(text.find(std::string("formula: ") + c.written + "\n"), std::string::npos)
            << text;
        ASSERT_TRUE(load_text(text));
        EXPECT_EQ(kbs_text(), text);
    }
    // Groups no typed text gives: a paren group around one word.
    fresh_kb();
    Object* o = object_new();
    object_set_name(o, "pot");
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "size");
    List* e = list_create();
    // In stored order this is a paren group around one literal, followed by operator 4, which the
    // text calls neg. The raw form in braces lists the nodes in just that order, so reading it
    // back restores the marks as well.
    expression_append_mark(e, GROUP_PAREN, false);
    expression_append_term(e, expr_term_new(TERM_LITERAL, word_intern("open"), 0, -1));
    expression_append_mark(e, GROUP_PAREN, true);
    expression_append_term(e, expr_term_new(TERM_OPERATOR, nullptr, 0, 4));
    property_set_expression(a, PROP_FORMULA, true, e);
    const std::string text = kbs_text();
    EXPECT_NE(text.find("formula: { open paren \"open\" close paren neg }\n"), std::string::npos)
        << text;
    ASSERT_TRUE(load_text(text));
    EXPECT_EQ(kbs_text(), text);
}

// The cases below refer to these lines by number, so a line added or removed here shifts every
// place they expect. Each line must end in a newline, because with_line steps from one to the next
// by it.
const char* const LAMP = "object lamp\n"                                // 1
                         "  attribute switch\n"                         // 2
                         "    question: \"Is the switch on?\"\n"        // 3
                         "  attribute fault\n"                          // 4
                         "\n"                                           // 5
                         "rule 1 priority 50\n"                         // 6
                         "  IF lamp|switch is on @ 0.50\n"              // 7
                         "  THEN lamp|fault is \"the switch\" @ 0.90\n" // 8
                         "\n"                                           // 9
                         "goal lamp|fault priority 50\n";               // 10

std::string with_line(int n, const std::string& replacement) {
    std::string text = LAMP, out;
    size_t at = 0;
    for (int line = 1; at < text.size(); ++line) {
        const size_t end = text.find('\n', at) + 1;
        out += line == n ? replacement + "\n" : text.substr(at, end - at);
        at = end;
    }
    return out;
}

TEST_F(Kbs, EachBrokenVariantNamesItsLineColumnAndWhatWasExpected) {
    struct Case {
        int line;
        const char* replacement;
        const char* where;   // "line:column"
        const char* message; // part of the message after it
    };
    // The place is that of the offending word and not of its line's start. In the fourth case IF
    // stands in column 3, lamp|switch in 6 to 16, "is" in 18, "on" in 21 and @ in 24, so 1.5 is at
    // 26. Some cases are faulty only in their context, such as AND without an IF before it or a
    // second object called lamp.
    const Case CASES[] = {
        {7, "  lamp|switch is on @ 0.50", "7:3", "found \"lamp\", expected a statement"},
        {7, "  IF lamp|swich is on @ 0.50", "7:11",
         "rule 1: found \"swich\", expected an attribute of object \"lamp\""},
        {7, "  IF lam|switch is on @ 0.50", "7:6", "found \"lam\", expected the name of an object"},
        {7, "  IF lamp|switch is on @ 1.5", "7:26",
         "found \"1.5\", expected a certainty from 0 to 1"},
        {3, "    question: \"Is the switch on?", "3:15",
         "found a quote that is not closed on its line"},
        {4, "object lamp", "4:8", "object: found \"lamp\", the name of the object of line 1"},
        {7, "  IF lamp|switch is @ 0.50", "7:21", "found \"@\", expected a value"},
        {3, "    colour: red", "3:5", "expected a statement or a property of the attribute"},
        {3, "    numbers only: maybe", "3:19",
         "property \"numbers only\": found \"maybe\", expected yes or no"},
        {7, "  AND lamp|switch is on @ 0.50", "7:3",
         "expected IF, THEN, ELSE or IF UNKNOWN before AND"},
        {8, "  THEN lamp|fault is x @ 0.9\n  OR lamp|fault is y", "9:3",
         "expected AND: only premises are joined with OR"},
        {7, "  IF lamp|switch SHOW on", "7:18", "expected a relation a premise can test"},
        {10, "object shade\n  parents: lampp", "11:12",
         "found \"lampp\", expected the name of an object"},
        {10, "object shade\n  parents: shade", "11:12", "which inherits from \"shade\""},
        {6, "rule one", "6:6", "rule: found \"one\", expected the rule's number"},
        {10, "option tracing: yes", "10:8", "expected an option's name"},
        {3, "    formula: <lamp|switch", "3:14", "expected \">\" to close the reference"},
        {1, "attribute lamp", "1:1", "expected object NAME before its attributes"},
        {3, "    question: \"\xFF\"", "3:16", "found a byte that is not UTF-8"},
        {8, "  IF lamp|switch is off @ 0.50", "8:3", "expected AND or OR to add a premise"},
        {10, "goal lamp|colour", "10:11", "goal: found \"colour\", expected an attribute"},
        {10, "option trace_inference: sometimes", "10:25", "expected yes or no"},
        {4, "  attribute fault (inherited from lamp)", "4:35",
         "the name of an object that \"lamp\" inherits from"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.replacement);
        KbsDiagnostics d;
        EXPECT_FALSE(load_text(with_line(c.line, c.replacement), &d));
        // The messages are searched and not compared as a whole, so further errors that follow
        // from the same broken line do not matter. The colon and blank after the place make sure
        // that the column matches in full.
        const std::string text = kbs_errors_text("lamp.kbs", d);
        EXPECT_NE(text.find(std::string("lamp.kbs:") + c.where + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // What failed to load leaves the empty knowledge base.
        EXPECT_EQ(kb_count_objects(), 0u);
    }
}

// A clause names its attribute as written or in another spelling of the
// name; an attribute written "local" is the one its object's name finds,
// not the copy of its parent's beside it.
TEST_F(Kbs, ClausesFindTheirAttributesHoweverTheNameIsSpelt) {
    // In this text lamp has two attributes called state: its own, marked local, and the copy of
    // device's that it inherits. The first premise writes colour in another case and with a blank
    // inside, and the second names only the object.
    const char* const TEXT = "object device\n"
                             "  attribute state\n"
                             "object lamp\n"
                             "  parents: device\n"
                             "  attribute state (local)\n"
                             "  attribute colour\n"
                             "  attribute (general)\n"
                             "rule 1\n"
                             "  IF LAMP|\"Col our\" is red\n"
                             "  AND lamp is on\n"
                             "  THEN lamp|state is on\n"
                             "  AND device|state is off\n"
                             "  AND lamp|STATE is off\n";
    KbsDiagnostics d;
    ASSERT_TRUE(load_text(TEXT, &d)) << kbs_errors_text("t.kbs", d);
    const Rule* r = rule_find(1);
    ASSERT_NE(r, nullptr);
    // Clauses are counted from 1 in the order of the text, so premise 1 is the IF line and premise
    // 2 the AND line after it.
    auto attribute_of = [](const List* list, int n) {
        return static_cast<const Clause*>(node_data(list_find_nth(list, 0, 0, n)))->attribute;
    };
    const Attribute* colour = attribute_find_in("lamp", "colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(attribute_of(r->premises, 1), colour);
    const Attribute* general = attribute_of(r->premises, 2);
    EXPECT_EQ(general->owner, object_find_by_name("lamp"));
    // A clause that names only the object means its general attribute, which is stored with no
    // name at all.
    EXPECT_EQ(general->name, nullptr);
    const Attribute* local = attribute_of(r->conclusions, 1);
    EXPECT_EQ(local->owner, object_find_by_name("lamp"));
    // Both attributes called state belong to lamp, so the owner alone cannot tell them apart; only
    // the inherited copy points back to device.
    EXPECT_EQ(local->inherited_from, nullptr);
    EXPECT_EQ(attribute_of(r->conclusions, 2)->owner, object_find_by_name("device"));
    EXPECT_EQ(attribute_of(r->conclusions, 3), local);
}

TEST_F(Kbs, ErrorsShowTheLineWithACaretAndStopAtTheirBound) {
    KbsDiagnostics d;
    ASSERT_FALSE(load_text(with_line(7, "  IF lamp|swich is on @ 0.50"), &d));
    // The whole text is compared here. The source line is shown with four blanks before it, and
    // the fault is in column 11, so the caret stands after 4 + 10 = 14 blanks, right under swich.
    EXPECT_EQ(kbs_errors_text("lamp.kbs", d),
              "lamp.kbs:7:11: rule 1: found \"swich\", expected an attribute of object \"lamp\"\n"
              "      IF lamp|swich is on @ 0.50\n"
              "              ^\n");
    // Several errors in one run, up to the bound.
    std::string text = LAMP;
    for (int i = 0; i < 30; ++i)
        text += "bogus " + std::to_string(i) + "\n";
    ASSERT_FALSE(load_text(text, &d));
    EXPECT_EQ(d.errors.size(), KBS_ERRORS_MAX);
    EXPECT_TRUE(d.more);
    EXPECT_EQ(d.errors[0].line, 11u);
    EXPECT_EQ(d.errors[1].line, 12u);
    EXPECT_NE(kbs_errors_text("lamp.kbs", d).find("more errors follow"), std::string::npos);
}

TEST_F(Kbs, CommentsStayWithTheirRecords) {
    const std::string text = "# the lamp\n"
                             "object lamp\n"
                             "  # on or off\n"
                             "  attribute switch\n"
                             "    # asked first\n"
                             "    question: \"Is the switch on?\"\n"
                             "  attribute fault\n"
                             "\n"
                             "# the first rule\n"
                             "rule 1 priority 50\n"
                             "  IF lamp|switch is on @ 0.50\n"
                             "  # the conclusion\n"
                             "  THEN lamp|fault is bulb @ 0.90\n"
                             "\n"
                             "# the second rule\n"
                             "rule 2 priority 50\n"
                             "  IF lamp|switch is off @ 0.50\n"
                             "  THEN lamp|fault is switch @ 0.90\n"
                             "\n"
                             "# the end\n";
    ASSERT_TRUE(load_text(text));
    // Comments keep their exact place within the text format, even the ones between a record's own
    // lines.
    EXPECT_EQ(kbs_text(), text);
    // Changing one rule keeps every comment; deleting the other takes its
    // comment with it.
    rule_set_priority(rule_find(1), 70);
    rule_delete(rule_find(2));
    std::string expected = text;
    // The length 18 is that of "rule 1 priority 50", so exactly this phrase is replaced.
    expected.replace(expected.find("rule 1 priority 50"), 18, "rule 1 priority 70");
    // The cut runs from the second rule's comment up to the closing one and so takes the rule and
    // the blank line after it as well. The comment at the end belongs to no rule and has to
    // survive.
    expected.erase(expected.find("# the second rule"),
                   expected.find("# the end") - expected.find("# the second rule"));
    EXPECT_EQ(kbs_text(), expected);
    // Through a .kb (tag-1 pairs) every comment stays with its record; those
    // inside a record stand before it.
    ASSERT_TRUE(load_text(text));
    ASSERT_TRUE(kb_save(dir + "lamp.kb"));
    // In the .kb a comment is a pair with tag 1 that stands before the pair opening its record,
    // here tag 100 for the rule.
    EXPECT_NE(file_bytes(dir + "lamp.kb").find("1\r\nthe conclusion\r\n100\r\n"),
              std::string::npos);
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "lamp.kb"));
    // Two comments have moved: "asked first" now stands above its attribute, at the attribute's
    // indent, and "the conclusion" above rule 1. The others stood before their records already and
    // do not change.
    EXPECT_EQ(kbs_text(), "# the lamp\n"
                          "object lamp\n"
                          "  # on or off\n"
                          "  # asked first\n"
                          "  attribute switch\n"
                          "    question: \"Is the switch on?\"\n"
                          "  attribute fault\n"
                          "\n"
                          "# the first rule\n"
                          "# the conclusion\n"
                          "rule 1 priority 50\n"
                          "  IF lamp|switch is on @ 0.50\n"
                          "  THEN lamp|fault is bulb @ 0.90\n"
                          "\n"
                          "# the second rule\n"
                          "rule 2 priority 50\n"
                          "  IF lamp|switch is off @ 0.50\n"
                          "  THEN lamp|fault is switch @ 0.90\n"
                          "\n"
                          "# the end\n");
}

// The upper-case suffix shows that case does not matter, neither in saving nor in loading. Had it
// been taken for a .kb, the comparison with kbs_text() would fail.
TEST_F(Kbs, SavingChoosesTheFormatByTheSuffix) {
    fresh_kb();
    ASSERT_TRUE(kb_load(sample_path("animals.kb")));
    ASSERT_TRUE(kb_save(dir + "animals.KBS"));
    EXPECT_EQ(file_bytes(dir + "animals.KBS"), kbs_text());
    ASSERT_TRUE(kb_save(dir + "animals.kb"));
    EXPECT_EQ(file_bytes(dir + "animals.kb"), file_bytes(sample_path("animals.kb")));
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "animals.KBS"));
    EXPECT_EQ(file_bytes(dir + "animals.KBS"), kbs_text());
}

} // namespace

namespace {

// A hand-written .kb may leave out an instance's copies of its class's
// attributes: they are made on loading, so goals and facts on the instance
// work, and the knowledge base still counts as unchanged.
TEST_F(Kbs, AKbWithoutTheInstancesCopiesGetsThemOnLoading) {
    // Each pair is a tag line and a value line, and a block opens and closes with the same tag and
    // an empty value. Objects name themselves by word number: object 2 is word 3, pet, and its tag
    // 218 gives object 1, animal, as parent. It has no attribute block (203), so legs has to come
    // from the class. The lines end in a bare newline, although the program itself writes CR LF.
    const std::string kb_text = "2001\nCorvane Thessalmount knowledge base file\n"
                                "300\n\n301\n1\n302\nanimal\n300\n\n"
                                "300\n\n301\n2\n302\nlegs\n300\n\n"
                                "300\n\n301\n3\n302\npet\n300\n\n"
                                "300\n\n301\n4\n302\n4\n300\n\n"
                                "200\n\n201\n1\n202\n1\n203\n\n204\n1\n205\n2\n"
                                "206\n\n207\n1.00\n208\n4\n209\n0\n206\n\n203\n\n200\n\n"
                                "200\n\n201\n2\n202\n3\n218\n1\n200\n\n"
                                "400\n\n401\n1\n403\n1\n400\n\n";
    fresh_kb();
    ASSERT_EQ(kb_load_bytes(kb_text, nullptr), KB_LOADED);
    EXPECT_FALSE(kb.missing_references);
    EXPECT_FALSE(kb.kb_modified);
    const Attribute* copy = attribute_find_in("pet", "legs");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->inherited_from, attribute_find_in("animal", "legs"));
    // Its text writes only what the instance holds of its own.
    EXPECT_EQ(kbs_text(), "object animal\n"
                          "  attribute legs\n"
                          "    value: = 4 @ 1.00\n"
                          "\n"
                          "object pet\n"
                          "  parents: animal\n"
                          "\n"
                          "goal animal|legs priority 50\n");
}

} // namespace

namespace {

// A damaged .kb says what was repaired, in which block and on which line,
// and a pair that lost a line does not take the rest of the file with it.
TEST_F(Kbs, ADamagedKbSaysWhatWasRepairedAndWhere) {
    struct Case {
        const char* bytes;
        const char* detail; // after the file's name and a colon
        const char* object; // an object the rest of the file still gives
    };
    const std::string head = "2001\nCorvane Thessalmount knowledge base file\n";
    const Case CASES[] = {
        // The empty line after a block's tag is missing: the pairs after it
        // fall into step again at the next field that is no number.
        {"300\n301\n1\n302\nlamp\n300\n\n300\n\n301\n2\n302\nshade\n300\n\n"
         "200\n\n201\n1\n202\n2\n200\n\n",
         "7: block word (300): a field where a tag belongs that is no number, passed over",
         "shade"},
        {"300\n\n301\n1\n302\nlamp\n300\n\n200\n\n201\n1\n202\n1\n203\n\n204\n1\n205\n0\n"
         "213\n7\n203\n\n200\n\n",
         "24: block attribute (203): a yes/no property that is neither 0 nor 1", "lamp"},
        {"300\n\n301\n1\n302\nlamp\n300\n\n200\n\n201\n1\n202\n1\n100\n\n101\n1\n",
         "11: block object (200): the file ends inside this block", "lamp"},
        {"300\n\n301\n1\n302\nlamp\n300\n\n200\n\n201\n1\n202\n1\n200\n\n100\n\n101\n1\n"
         "104\n\n105\n0\n107\n1\n110\n2.5\n104\n\n100\n\n",
         "32: block premise (104): a certainty that is not a number from 0 to 1", "lamp"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.detail);
        // A fresh script for each case empties the warnings, so the check for exactly one warning
        // below counts this file's alone.
        ScriptedDialogs& s = script_dialogs();
        write_bytes(dir + "damaged.kb", head + c.bytes);
        fresh_kb();
        // A repaired file still counts as loaded; the damage shows only in the warning.
        ASSERT_TRUE(kb_load(dir + "damaged.kb"));
        ASSERT_EQ(s.warnings, std::vector<int>{408});
        EXPECT_NE(s.warning_texts[0].find(dir + "damaged.kb:" + c.detail), std::string::npos)
            << s.warning_texts[0];
        EXPECT_NE(object_find_by_name(c.object), nullptr);
    }
}

} // namespace
