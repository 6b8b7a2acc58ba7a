// Every request that needs no screen, as rows of a table: the requests the
// test guest makes, and the replies it reports ("STATUS RESULT" and what
// each slot got back; "untouched" for a buffer the shell left alone).
#include <unistd.h>

#include <fstream>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "expr/parser.h"
#include "guest_fixture.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/words.h"
#include "platform/paths.h"

namespace {

// One line of a table: a label for failure messages, the requests of a single probe run, and the
// exact reply. A null reply means that the test works out the expected text itself.
struct Row {
    const char* what;
    std::vector<std::string> requests;
    const char* reply;
};

// Adds to the garage the texts, rule and unnamed attribute the tables ask about. The rows of one
// test share this knowledge base and run in order, so what one row adds or deletes is seen by the
// rows after it.
class RequestTable : public GuestTest {
  protected:
    void SetUp() override {
        GuestTest::SetUp();
        build_garage();
        Attribute* wheels = find("vehicle", "wheels");
        property_set_text(wheels, PROP_QUESTION_TEXT, true, "How many wheels?");
        property_set_text(wheels, PROP_INFO_TEXT, true, "wheels.txt");
        // Choices in the order the premises give them: 4, three, 2, and
        // what an Any call gives, evaluated without starting a guest.
        Rule* r = rule();
        // These three and the 6 from the Any call make four choices. Ordered by text they are 2,
        // 4, 6, three, which differs from the premise order, so the table can tell the two orders
        // apart.
        for (const char* v : {"4", "three", "2"})
            premise(r, wheels, REL_IS, v);
        // The guest named here does not exist: an attempt to start it would leave message 1151,
        // which the choices test looks for.
        premise(r, wheels, REL_IS, "Any(nosuchguest(1), 6)");
        conclude(r, attribute(object("verdict"), "kind"), REL_IS, "cart");
        // Becomes the second attribute of person, which the name request reports as "(general)".
        attribute_new(find("person", "name")->owner); // the unnamed attribute
    }

    // Compares the whole reply text, so an unexpected change in a slot fails the row as well as a
    // wrong status.
    void check(const Row& row) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(probe(row.requests), row.reply);
    }
};

// The request is itself argument 1 of the run, so the expected text is the request line. A size
// counts the terminator: with 4, three characters "96~" come back. The refused rows also show that
// the buffer is left as it was.
TEST_F(RequestTable, ArgumentsOfTheRun) {
    const Row rows[] = {
        {"argument 1, the request itself", {"96~n:1~b:64~n:64"}, "0 0 1=[96~n:1~b:64~n:64]"},
        {"argument 1 cut to the size", {"96~n:1~b:64~n:4"}, "0 0 1=[96~]"},
        {"argument 0", {"96~n:0~b:8~n:8"}, "1 0 1=untouched"},
        {"beyond the count", {"96~n:2~b:8~n:8"}, "1 0 1=untouched"},
        {"a size of 0", {"96~n:1~b:8~n:0"}, "1 0 1=untouched"},
        {"a size over the buffer", {"96~n:1~b:8~n:9"}, "1 0 1=untouched"},
    };
    for (const Row& row : rows)
        check(row);
}

// Three objects have no parent: vehicle, person and verdict, which set-up made for its rule, so
// position 4 is the first without an object. Car has two attributes, its own colour and the
// inherited wheels. A missing object or position empties the buffer, while a size larger than the
// buffer leaves it untouched.
TEST_F(RequestTable, ObjectsChildrenAndParents) {
    const Row rows[] = {
        {"the first object without a parent", {"100~-~n:1~b:32~n:32"}, "0 0 2=[vehicle]"},
        {"the second", {"100~-~n:2~b:32~n:32"}, "0 0 2=[person]"},
        {"no third", {"100~-~n:4~b:32~n:32"}, "1 0 2=[]"},
        {"a child", {"100~t:vehicle~n:2~b:32~n:32"}, "0 0 2=[bike]"},
        {"no such object", {"100~t:nobody~n:1~b:32~n:32"}, "1 0 2=[]"},
        {"the size cuts", {"100~-~n:1~b:32~n:4"}, "0 0 2=[veh]"},
        {"a size over the buffer", {"100~-~n:1~b:4~n:32"}, "1 0 2=untouched"},
        {"counting",
         {"101~-", "101~t:vehicle", "101~t:car", "101~t:nobody"},
         "0 3 ; 0 2 ; 0 0 ; 1 0"},
        {"parents", {"152~t:car", "152~t:vehicle", "152~t:nobody"}, "0 1 ; 0 0 ; 1 0"},
        {"a parent",
         {"153~t:car~n:1~b:32~n:32", "153~t:car~n:2~b:32~n:32"},
         "0 0 2=[vehicle] ; 1 0 2=[]"},
        {"attributes", {"148~t:car", "148~t:nobody"}, "0 2 ; 1 0"},
        {"an attribute's name",
         {"149~t:car~n:1~b:32~n:32", "149~t:person~n:2~b:32~n:32", "149~t:car~n:3~b:32~n:32"},
         "0 0 2=[wheels] ; 0 0 2=[(general)] ; 1 0 2=[]"},
    };
    for (const Row& row : rows)
        check(row);
}

// Order matters here. The garage gives blue and then red; adding green makes three values, and the
// second add of green is refused. Removing position 2 therefore leaves two, which the later rows
// count again. The refused additions in between must leave that count alone.
TEST_F(RequestTable, Values) {
    const Row rows[] = {
        {"attributes by either form of name",
         {"102~t:car|colour", "102~t:Car Colour", "102~t:car|size"},
         "0 0 ; 0 0 ; 1 0"},
        {"the values, newest first",
         {"103~t:car|colour~b:32~n:32~q~n:1~n:0", "103~t:car|colour~b:32~n:32~q~n:2~n:0"},
         "0 6 1=[red] 3=0.9 ; 0 6 1=[blue] 3=0.5"},
        {"no such position", {"103~t:car|colour~b:32~n:32~q~n:3~n:0"}, "1 0 1=[] 3=0"},
        {"no buffer: nothing copied", {"103~t:car|colour~-~-~q~n:1~n:0"}, "0 0 3=0"},
        {"no such attribute", {"103~t:car|size~b:32~n:32~q~n:1~n:0"}, "1 0 1=untouched 3=0"},
        {"counting", {"105~t:car|colour", "105~t:car|size"}, "0 2 ; 1 0"},
        {"a value added, once",
         {"104~t:car|colour~t:green~n:6~r:0.7", "104~t:car|colour~t:green~n:6~r:0.7"},
         "0 0 ; 1 0"},
        {"relations that compare only",
         {"104~t:car|colour~t:x~n:8~r:1", "104~t:car|colour~t:x~n:-1~r:1"},
         "1 0 ; 1 0"},
        {"certainties from 0 to 1",
         {"104~t:car|colour~t:x~n:6~r:1.5", "104~t:car|colour~t:x~n:6~r:-0.1"},
         "1 0 ; 1 0"},
        {"a blank value", {"104~t:car|colour~t:   ~n:6~r:1"}, "1 0"},
        {"a certainty that is no real", {"104~t:car|colour~t:x~n:6~n:1"}, "1 0"},
        {"removing the second", {"150~t:car|colour~n:2", "105~t:car|colour"}, "0 0 ; 0 2"},
        {"no position 0 or beyond the last",
         {"150~t:car|colour~n:0", "150~t:car|colour~n:9", "105~t:car|colour"},
         "1 0 ; 1 0 ; 0 2"},
    };
    for (const Row& row : rows)
        check(row);
    // The new value may be announced in either form: the exact line with its certainty, or some
    // line that mentions green.
    EXPECT_TRUE(has_line("car colour is green  (certainty 0.70)") ||
                all_lines().find("green") != std::string::npos)
        << all_lines();
}

// Car has no question for wheels and gets the one set on vehicle. With no question anywhere the
// status is 1, yet the buffer is still filled with the default wording, so the status alone tells
// the two apart.
TEST_F(RequestTable, QuestionsAndChoices) {
    const Row rows[] = {
        {"its own question", {"111~t:vehicle|wheels~b:64~n:64"}, "0 0 1=[How many wheels?]"},
        {"an inherited question", {"111~t:car|wheels~b:64~n:64"}, "0 0 1=[How many wheels?]"},
        {"none: the question the program would put",
         {"111~t:car|colour~b:64~n:64"},
         "1 0 1=[What is the value of car colour?]"},
        {"every choice", {"116~t:vehicle|wheels", "116~t:car|size"}, "0 4 ; 1 0"},
        {"choices in the order of their texts",
         {"117~t:vehicle|wheels~b:16~n:16~n:1", "117~t:vehicle|wheels~b:16~n:16~n:3",
          "117~t:vehicle|wheels~b:16~n:16~n:4", "117~t:vehicle|wheels~b:16~n:16~n:5"},
         "0 0 1=[2] ; 0 0 1=[6] ; 0 0 1=[three] ; 1 0 1=[]"},
    };
    for (const Row& row : rows)
        check(row);
    // Gathering the choices started no guest.
    EXPECT_FALSE(has_line(msg(1151, "nosuchguest"))) << all_lines();
}

// The extra rule gives engine an attribute in use, which blocks its deletion. Person can go
// although it has attributes, because no rule refers to them. Creating truck takes the children of
// vehicle from 2 to 3, and the refused van is looked up afterwards to show that nothing was left
// behind.
TEST_F(RequestTable, CreatingAndDeletingObjects) {
    Rule* r = rule();
    premise(r, attribute(object("engine"), "state"), REL_IS, "running");
    const Row rows[] = {
        {"a child", {"119~t:truck~t:vehicle", "101~t:vehicle", "152~t:truck"}, "0 0 ; 0 3 ; 0 1"},
        {"a name in use", {"119~t:car"}, "1 0"},
        {"no such parent: nothing made", {"119~t:van~t:nobody", "152~t:van"}, "1 0 ; 1 0"},
        {"a blank name", {"119~t:   "}, "1 0"},
        {"an object nothing uses", {"120~t:person", "152~t:person"}, "0 0 ; 1 0"},
        {"an object with children", {"120~t:vehicle"}, "1 0"},
        {"an object whose attribute a rule uses", {"120~t:engine"}, "1 0"},
        {"no such object", {"120~t:nobody"}, "1 0"},
    };
    for (const Row& row : rows)
        check(row);
}

TEST_F(RequestTable, NoDeletingWhileInferenceUsesTheRecords) {
    // The formula runs inside an inference run: the deletion is refused.
    Attribute* a = attribute(object("basket"), "deleted");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "probe(\"120~t:person\")"));
    property_set_expression(a, PROP_FORMULA, true, formula);
    // The last slot is 1 here, where the value tables pass 0, and the formula is evaluated to get
    // the value. Two guests are then nested: the inner reply "1 0", a refusal, becomes the value
    // of basket|deleted and appears inside the outer reply.
    EXPECT_EQ(probe({"103~t:basket|deleted~b:32~n:32~q~n:1~n:1"}), "0 6 1=[1 0] 3=1");
    // The refusal must also have had no effect: the object is still there after the run.
    EXPECT_NE(object_find_by_name("person"), nullptr);
}

TEST_F(RequestTable, TheAttributeBeingEvaluated) {
    Attribute* a = attribute(object("basket"), "mean");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "probe(\"118~b:64~n:64\")"));
    property_set_expression(a, PROP_FORMULA, true, formula);
    // The inner guest's whole reply, "0 0 0=[basket | mean]", is the value the outer guest reads,
    // hence the nested brackets.
    EXPECT_EQ(probe({"103~t:basket|mean~b:64~n:64~q~n:1~n:1"}),
              "0 6 1=[0 0 0=[basket | mean]] 3=1");
    // Outside an evaluation there is no such attribute: the status is 1 and the buffer is emptied.
    EXPECT_EQ(probe({"118~b:64~n:64"}), "1 0 0=[]");
}

// Status and result are separate: "false" converts with status 0 and result 0, while "unknown"
// fails with status 1. Whole numbers skip leading blanks, stop at the first character that does
// not fit and are held at 2147483647; "abc" gives 0 without failing. Formatting counts characters
// without the terminator, so "7-x-1.50" gives 8 and "hello" in 4 bytes gives 3.
TEST_F(RequestTable, Conversions) {
    const Row rows[] = {
        {"truth keywords",
         {"121~t:TRUE", "121~t:false", "121~t:unknown", "121~t:maybe"},
         "0 1 ; 0 0 ; 1 0 ; 1 0"},
        {"whole numbers",
         {"122~t:  -42xyz", "122~t:+7", "122~t:99999999999", "122~t:abc"},
         "0 -42 ; 0 7 ; 0 2147483647 ; 0 0"},
        {"reals", {"123~t:2.5e1~q", "123~t:2.5"}, "0 0 1=25 ; 1 0"},
        {"names compared", {"124~t:Car Colour~t:carcolour", "124~t:a~t:b"}, "0 0 ; 1 0"},
        {"truth texts",
         {"125~n:5~b:8~n:8", "125~n:0~b:8~n:8", "125~n:1~b:3~n:3"},
         "0 0 1=[true] ; 0 0 1=[false] ; 0 0 1=[tr]"},
        {"numbers",
         {"126~n:-12~b:8~n:8", "128~n:-1~b:16~n:16", "128~n:255~b:16~n:16"},
         "0 0 1=[-12] ; 0 0 1=[ffffffff] ; 0 0 1=[ff]"},
        {"reals as texts",
         {"127~r:0.5~b:64~n:64", "127~r:1e20~b:64~n:64"},
         "0 0 1=[0.5] ; 0 0 1=[1E+20]"},
        {"the version", {"129"}, "0 1002"},
        {"formatted into a buffer", {"156~b:64~t:%d-%s-%.2f~n:7~t:x~r:1.5"}, "0 8 0=[7-x-1.50]"},
        {"cut to the buffer", {"156~b:4~t:hello"}, "0 3 0=[hel]"},
        {"a slot that does not fit its conversion", {"156~b:64~t:%d~t:x"}, "1 0 0=untouched"},
        {"more conversions than slots", {"156~b:64~t:%d %d~n:1"}, "1 0 0=untouched"},
        {"%n is never honoured", {"156~b:64~t:%n~n:1"}, "1 0 0=untouched"},
    };
    for (const Row& row : rows)
        check(row);
}

TEST_F(RequestTable, TheSearchPathAndTheSettings) {
    // Known values for settings 7 and 16, which the table expects as "0.0100" and "12".
    options.certainty_tolerance = 0.01;
    kb.inference_count = 12;
    std::string first;
    // Asked of the engine directly, as the directory depends on where the tests are built and run.
    search_directory(1, &first);
    const Row rows[] = {
        {"how many directories", {"146"}, "0 6"},
        {"the first", {"147~b:256~n:256~n:1"}, nullptr},
        {"no seventh", {"147~b:256~n:256~n:7"}, "1 0 0=[]"},
        {"settings",
         {"154~n:7~b:16~n:16", "154~n:1~b:16~n:16", "154~n:5~b:16~n:16", "154~n:11~b:16~n:16",
          "154~n:16~b:16~n:16", "154~n:17~b:16~n:16"},
         "0 0 1=[0.0100] ; 0 0 1=[yes] ; 0 0 1=[attribute] ; 0 0 1=[highest] ; 0 0 1=[12] ; 1 0 "
         "1=[]"},
    };
    for (const Row& row : rows) {
        // The row without a reply is compared with the directory found above.
        if (!row.reply) {
            EXPECT_EQ(probe(row.requests), "0 0 0=[" + first + "]");
            continue;
        }
        check(row);
    }
}

// The result tells where a property comes from: 1 when the attribute holds it, 0 when it is
// inherited or a default. So the same question gives 1 for vehicle and 0 for car. The formula
// comes back rebuilt from its parsed form, with blanks around the bar that the source text lacks.
TEST_F(RequestTable, Properties) {
    Attribute* mean = attribute(object("basket"), "mean");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "<car|colour> + 1"));
    property_set_expression(mean, PROP_FORMULA, true, formula);
    // The attribute's number depends on what was created before, so it is read from the model and
    // checked after the table.
    const std::string wheels = std::to_string(find("car", "wheels")->number);
    const Row rows[] = {
        {"a text it holds", {"151~t:vehicle~t:wheels~n:14~b:64~n:64"}, "0 1 3=[How many wheels?]"},
        {"the same, inherited", {"151~t:car~t:wheels~n:14~b:64~n:64"}, "0 0 3=[How many wheels?]"},
        {"offer choices, held nowhere", {"151~t:car~t:colour~n:9~b:8~n:8"}, "0 0 3=[yes]"},
        {"where it inherits from",
         {"151~t:car~t:wheels~n:1~b:16~n:16", "151~t:car~t:colour~n:1~b:16~n:16"},
         "0 1 3=[vehicle] ; 0 0 3=[]"},
        {"a combining method", {"151~t:car~t:colour~n:12~b:16~n:16"}, "0 0 3=[highest]"},
        {"a formula", {"151~t:basket~t:mean~n:11~b:64~n:64"}, "0 1 3=[<car | colour> + 1]"},
        {"numbers outside 0 to 16",
         {"151~t:car~t:colour~n:17~b:8~n:8", "151~t:car~t:colour~n:-1~b:8~n:8"},
         "1 0 3=[] ; 1 0 3=[]"},
        {"no such attribute", {"151~t:car~t:size~n:2~b:8~n:8"}, "1 0 3=[]"},
    };
    for (const Row& row : rows)
        check(row);
    // Property 0 answers with the attribute's number, as text.
    EXPECT_EQ(probe({"151~t:car~t:wheels~n:0~b:8~n:8"}), "0 1 3=[" + wheels + "]");
}

// Runs without an inference and without a screen, so the requests that need either give status 1.
// Showing a missing text file still gives status 0; the failure shows up as message 1032 in the
// conclusions.
TEST_F(RequestTable, InferenceConclusionsPicturesAndTexts) {
    const Row rows[] = {
        {"no inference runs", {"108", "109", "110", "112"}, "1 0 ; 1 0 ; 1 0 ; 1 0"},
        {"a conclusion", {"113~t:written by a guest"}, "0 0"},
        {"a picture", {"106~t:car.png"}, "0 0"},
        {"text files", {"107~t:notes.txt", "107~t:missing.txt"}, "0 0 ; 0 0"},
        {"the Esc check", {"155"}, "0 1"},
        {"the screen's requests fail without a screen",
         {"94~n:1~n:1~n:7~t:x", "95~n:1~n:1~n:3~n:3~n:7~n:7~n:1", "97~n:7", "98", "99",
          "114~-~n:5~n:5~n:10~n:30~t:w~n:0", "115~h:1", "160~h:1~n:0~b:4", "161~h:1~n:0~d:00"},
         "1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0 ; 1 0 2=untouched ; 1 0"},
    };
    for (const Row& row : rows)
        check(row);
    EXPECT_TRUE(has_line("written by a guest"));
    EXPECT_TRUE(has_line(msg(1032, "missing.txt"))) << all_lines();
    // Pictures and texts reach the test's scripted front end in request order, and the missing
    // file is passed on as well.
    EXPECT_EQ(script.actions,
              (std::vector<std::string>{"SHOW car.png", "TEXT notes.txt", "TEXT missing.txt"}));
    // With recording off the request still succeeds, but no line may be written. The lines are
    // cleared first so that an empty list proves it.
    options.record_conclusions = 0;
    script.lines.clear();
    EXPECT_EQ(probe({"113~t:not written"}), "0 0");
    EXPECT_TRUE(script.lines.empty());
}

TEST_F(RequestTable, InferenceSeenFromAFormula) {
    // While inference pursues basket|info, its formula's guest sees it.
    Attribute* a = attribute(object("basket"), "info");
    property_set_text(a, PROP_INFO_TEXT, true, "basket.txt");
    List* formula = list_create();
    // Two arguments, so the inner guest makes two requests. Both fail outside an inference, as the
    // table above shows, and succeed here.
    ASSERT_TRUE(parse_expression(formula, "probe(\"110\", \"112\")"));
    property_set_expression(a, PROP_FORMULA, true, formula);
    EXPECT_EQ(probe({"103~t:basket|info~b:32~n:32~q~n:1~n:1"}), "0 6 1=[0 0 ; 0 0] 3=1");
}

TEST_F(RequestTable, FileStreams) {
    TempTree tree;
    // Probe splits its requests at '~', so the path must not contain that character.
    const std::string f = tree.root + "stream.txt";
    // The position after writing is 13: 7 characters from the format, 1 for character 33, '!', and
    // 5 for " tail". The first raw write adds 1 times 3 bytes, a newline and "xy". The second
    // offers 2 bytes where 3 are announced and is refused, so the file ends there.
    EXPECT_EQ(probe({"130~t:" + f + "~t:w", "131~h:$0~t:%d+%s=%g~n:2~t:two~r:4", "137~n:33~h:$0",
                     "138~t: tail~h:$0", "134~h:$0", "142~h:$0", "143~d:0a7879~n:1~n:3~h:$0",
                     "143~d:7879~n:1~n:3~h:$0", "132~h:$0"}),
              "0 1 ; 0 7 ; 0 33 ; 0 1 ; 0 0 ; 0 13 ; 0 3 ; 1 0 ; 0 0");
    EXPECT_EQ(read_file_text(f), "2+two=4! tail\nxy");
    // Reads a line, returns to the start and reads character 50, '2'. Character 65 is then pushed
    // back and read again, after which the next three bytes are "+tw". Asking for 3 bytes in a
    // buffer of 2 is refused and leaves it untouched; a seek with origin 7 gives result -1.
    const std::string reply =
        probe({"130~t:" + f + "~t:rb", "136~b:64~n:64~h:$0", "141~h:$0~n:0~n:0", "135~h:$0",
               "145~n:65~h:$0", "135~h:$0", "139~b:8~n:1~n:3~h:$0", "139~b:2~n:1~n:3~h:$0",
               "141~h:$0~n:0~n:7", "133~h:$0", "132~h:$0"});
    // Handles are numbers of their own: the reply's first result is one.
    EXPECT_NE(reply.find(" ; 0 1 0=[2+two=4! tail\n] ; 0 0 ; 0 50 ; 0 65 ; 0 65 ; 0 3 0=[+tw] ; 1 "
                         "0 0=untouched ; 0 -1 ; 0 0 ; 0 0"),
              std::string::npos)
        << reply;
    std::ofstream(f) << "12 3.5 word";
    // The second read meets the end of the file: the status is still 0, the result is -1, and the
    // number keeps its starting 0.
    EXPECT_NE(probe({"130~t:" + f + "~t:r", "140~h:$0~t:%d %lf %5s~o~q~b:16", "140~h:$0~t:%d~o",
                     "132~h:$0"})
                  .find(" ; 0 3 2=12 3=3.5 4=[word] ; 0 -1 2=0 ; 0 0"),
              std::string::npos);
    std::ofstream(f) << "7 x";
    // A slot of the wrong type and %n are refused before anything is read, since the third request
    // still finds both 7 and x. There %*d skips the 7 without needing a slot, so the one stored
    // item makes the result 1.
    EXPECT_NE(probe({"130~t:" + f + "~t:r", "140~h:$0~t:%d~q", "140~h:$0~t:%n~o",
                     "140~h:$0~t:%*d %c~b:4", "132~h:$0"})
                  .find(" ; 1 0 2=0 ; 1 0 2=0 ; 0 1 2=[x] ; 0 0"),
              std::string::npos);
    // A mode that is not accepted and a path that cannot be opened give status 0 with result 0, so
    // a guest has to test the handle. The last request removes the file.
    EXPECT_EQ(probe({"130~t:" + f + "~t:rw", "130~t:" + tree.root + "none/x~t:r", "144~t:" + f}),
              "0 0 ; 0 0 ; 0 0");
    EXPECT_FALSE(path_exists(f));
}

// The stream belongs to the shell and not to the guest process: a handle opened in one run is
// written to and closed in the next.
TEST_F(RequestTable, AStreamOutlivesItsRunAndDiesWithItsClose) {
    TempTree tree;
    const std::string reply = probe({"130~t:" + tree.root + "kept~t:w"});
    // The reply is "0 HANDLE"; dropping its first two characters leaves the handle.
    const std::string handle = reply.substr(2);
    EXPECT_EQ(probe({"138~t:later~h:" + handle, "132~h:" + handle}), "0 1 ; 0 0");
    EXPECT_EQ(read_file_text(tree.root + "kept"), "later");
    // Closed, the handle is unknown: the run that uses it fails.
    std::string result;
    // An unknown handle ends the whole run as failed, where most refusals in these tables give
    // status 1 and let the guest go on.
    EXPECT_FALSE(run("probe", {"133~h:" + handle}, &result));
}

} // namespace
