// Integer fields are 16-bit: a text from -32,768 to 65,535 is read as its
// 16-bit value and taken as unsigned (labels, codes) or signed (priorities)
// as the field means; anything else is a repaired field. Record numbers,
// links and counters go past 65,535, and a negative one keeps its 16-bit
// meaning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kb_test_support.h"
#include "kbfile/fields.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Each value is copied into a string, as the reader hands out views and the list has to outlive
// the bytes. The header is the pair at index 0.
Pairs pairs_of(const std::string& bytes) {
    FieldReader r;
    field_reader_init(&r, bytes);
    Pairs pairs;
    if (!field_reader_detect(&r)) return pairs;
    int tag;
    std::string_view v;
    while (read_pair(&r, &tag, &v))
        pairs.emplace_back(tag, std::string(v));
    return pairs;
}

// The inverse of pairs_of, always with "\r\n" between fields, so a test can change one pair and
// build the file again.
std::string bytes_of(const Pairs& pairs) {
    std::string bytes;
    for (const auto& [tag, value] : pairs)
        bytes += std::to_string(tag) + "\r\n" + value + "\r\n";
    return bytes;
}

// The value of the first pair of that tag after the header ("" if none).
std::string value_of(const Pairs& pairs, int tag) {
    // Starts at 1 to pass over the header pair.
    for (size_t i = 1; i < pairs.size(); ++i)
        if (pairs[i].first == tag) return pairs[i].second;
    return "";
}

// A save that fails gives an empty string, which then differs from the text a test expects.
std::string saved() {
    const std::string dir = temp_dir();
    if (!kb_save(dir + "n.kb")) return "";
    return file_bytes(dir + "n.kb");
}

// One object with one attribute, one rule concluding it and one goal on it.
std::string small_kb() {
    // With one rule and one goal, the first pair with a tag belongs to the record under test. The
    // base stays loaded after the call, and some callers want that and not the bytes.
    fresh_kb();
    Object* o = object_new();
    object_set_name(o, "o");
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "a");
    rule_new();
    goal_set_attribute(goal_new(), a);
    return saved();
}

// There is no check for an empty list, so the base has to hold at least one rule when this is
// called.
Rule* first_rule() {
    return static_cast<Rule*>(node_data(list_first(kb.rules)));
}
Goal* first_goal() {
    return static_cast<Goal*>(node_data(list_first(kb.goals)));
}

} // namespace

TEST(Numbers, EveryIntegerFieldIsReadAsItsSixteenBitValue) {
    script_dialogs();
    // Each function looks its record up anew when called, because fresh_kb() and the load replace
    // the records for every case.
    const std::function<long()> label = [] { return long(first_rule()->label); };
    const std::function<long()> rule_priority = [] { return long(first_rule()->priority); };
    const std::function<long()> goal_priority = [] { return long(first_goal()->priority); };
    const std::function<long()> rule_number = [] { return long(first_rule()->number); };
    const std::function<long()> word_counter = [] { return long(kb.word_counter); };
    const std::function<long()> active = [] { return long(first_rule()->active); };
    const std::function<long()> setting_a = [] { return long(first_goal()->goal_setting_a); };
    // Gives the text put into the file, the number expected in memory, whether that counts as a
    // repair, and the text expected on saving. The last can differ from the first: "-1" as a label
    // comes back as "65535".
    struct Case {
        Pairs changed; // tag and text; the first pair is the one checked
        const std::function<long()>* stored;
        long value;
        bool repaired;
        const char* written;
    };
    // Unsigned fields read "-32768" as 32768. Signed ones take 65536 off what lies above 32767, so
    // "65531" becomes -5 and "40000" becomes -25536. Leading blanks and text after the digits are
    // passed over. "-65535" would be 1 if cut to 16 bits, but lies below the range and is
    // repaired. A yes/no field also refuses "-1", which is in range but neither 0 nor 1.
    const Case cases[] = {
        {{{102, "7"}}, &label, 7, false, "7"},
        {{{102, " 12 and more"}}, &label, 12, false, "12"},
        {{{102, "-1"}}, &label, 65535, false, "65535"},
        {{{102, "-32768"}}, &label, 32768, false, "32768"},
        {{{102, "65535"}}, &label, 65535, false, "65535"},
        {{{102, "65536"}}, &label, 0, true, "0"},
        {{{102, "-32769"}}, &label, 0, true, "0"},
        {{{102, "none"}}, &label, 0, true, "0"},
        {{{130, "-5"}}, &rule_priority, -5, false, "-5"},
        {{{130, "65531"}}, &rule_priority, -5, false, "-5"},
        {{{130, "-32768"}}, &rule_priority, -32768, false, "-32768"},
        {{{130, "32767"}}, &rule_priority, 32767, false, "32767"},
        {{{130, "70000"}}, &rule_priority, 50, true, "50"},
        {{{407, "-3"}}, &goal_priority, -3, false, "-3"},
        {{{407, "40000"}}, &goal_priority, -25536, false, "-25536"},
        {{{101, "-1"}, {2, "-1"}}, &rule_number, 65535, false, "65535"},
        {{{3, "-1"}}, &word_counter, 65535, false, "65535"},
        {{{117, "-1"}}, &active, 1, true, "1"},
        {{{409, "-65535"}}, &setting_a, 1, true, "1"},
    };
    const Pairs original = pairs_of(small_kb());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.changed[0].first << " '" << c.changed[0].second << "'");
        Pairs file = original;
        // Only the first pair with each tag changes. The case for rule number 65535 changes tag 2
        // as well, since a number above its counter would itself count as a repair.
        for (const auto& [tag, text] : c.changed)
            for (size_t i = 1; i < file.size(); ++i)
                if (file[i].first == tag) {
                    file[i].second = text;
                    break;
                }
        fresh_kb();
        ASSERT_EQ(kb_load_bytes(bytes_of(file), nullptr), KB_LOADED);
        EXPECT_EQ(kb.missing_references, c.repaired);
        EXPECT_EQ((*c.stored)(), c.value);
        EXPECT_EQ(value_of(pairs_of(saved()), c.changed[0].first), c.written);
    }
}

// A file this program wrote with negative priorities and labels above
// 32,767 reads back and saves byte for byte.
TEST(Numbers, SignedPrioritiesAndHighLabelsRoundTrip) {
    script_dialogs();
    // The bytes returned are not needed here, only the base that the call leaves loaded.
    small_kb();
    rule_set_priority(first_rule(), -5);
    rule_set_label(first_rule(), 65535);
    goal_set_priority(first_goal(), -32768);
    const std::string first = saved();
    EXPECT_EQ(value_of(pairs_of(first), 130), "-5");
    // This loads the bytes into the global base, so the check for missing references after it is
    // about that load.
    EXPECT_EQ(load_and_save(first, temp_dir()), first);
    EXPECT_FALSE(kb.missing_references);
}

namespace {

// Moves every record of the master list far past 16 bits, keeping their
// order, and returns the highest number given.
template <class T>
RecordNumber renumber_past_16_bits(List* master, RecordNumber base,
                                   void (*set_number)(T*, RecordNumber)) {
    RecordNumber n = base;
    for (ListNode* node = list_first(master); node; node = node_next(node)) {
        T* record = static_cast<T*>(node_data(node));
        if (record->number) set_number(record, n += 7);
    }
    return n;
}

} // namespace

// Every kind of record keeps a number past 65,535, and every link to it,
// through a save and a load, byte for byte.
TEST(Numbers, NumbersPastSixteenBitsRoundTripInEveryKindOfRecord) {
    script_dialogs();
    build_rich_kb();
    kb.word_counter = renumber_past_16_bits<Word>(kb.words, 70000, word_set_number);
    kb.object_counter = renumber_past_16_bits<Object>(kb.objects, 200000, object_set_number);
    kb.attribute_counter =
        renumber_past_16_bits<Attribute>(kb.attributes, 1000000, attribute_set_number);
    kb.rule_counter = renumber_past_16_bits<Rule>(kb.rules, 65535, rule_set_number);
    kb.goal_counter =
        renumber_past_16_bits<Goal>(kb.goals, RECORD_NUMBER_MAX - 1000, goal_set_number);
    std::vector<std::pair<std::string, RecordNumber>> before;
    for (ListNode* n = list_first(kb.attributes); n; n = node_next(n)) {
        const Attribute* a = static_cast<const Attribute*>(node_data(n));
        before.emplace_back(object_name(a->owner) + "|" + attribute_name(a), a->number);
    }
    const std::string first = saved();
    const Pairs pairs = pairs_of(first);
    for (int tag : {301, 201, 204, 101, 401})
        EXPECT_GT(std::stoul(value_of(pairs, tag)), 65535u) << tag;
    EXPECT_EQ(load_and_save(first, temp_dir()), first);
    EXPECT_FALSE(kb.missing_references);
    for (const auto& [name, number] : before) {
        const Attribute* a = attribute_find(number);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(object_name(a->owner) + "|" + attribute_name(a), name);
    }
    EXPECT_EQ(kb.goal_counter, RECORD_NUMBER_MAX - 1000 + 7 * kb_count_goals());
}
