/*
 * Checks that kb_new puts the options back to their defaults and that option_set refuses values
 * outside an option's kind, reading the results through tags, names and the options fields alike.
 */
#include "kb_fixture.h"
#include "model/options.h"

class Options_ : public KbTest {};

TEST_F(Options_, ANewKnowledgeBaseHasTheDefaults) {
    // Entry i belongs to tag 601 + i, so the 0.01 at index 9 is the default of tag 610.
    const double defaults[OPTION_COUNT] = {0, 0, 1, 1, 1, 0, 0, 0, 1, 0.01, 1, 3, 1, 1, 1, 4};
    options.trace_inference = 1;
    options.certainty_tolerance = 0.5;
    kb_new();
    for (int i = 0; i < OPTION_COUNT; ++i) {
        // No default is -1, so an option_get that succeeds without writing v is caught.
        double v = -1;
        ASSERT_TRUE(option_get(static_cast<uint16_t>(601 + i), &v));
        EXPECT_DOUBLE_EQ(v, defaults[i]) << 601 + i;
        EXPECT_DOUBLE_EQ(OPTION_TABLE[i].default_value, defaults[i]);
    }
    EXPECT_EQ(options.default_combining_c, 4);
}

TEST_F(Options_, FoundByTagAndNameAndSetOnlyWithinTheirKind) {
    ASSERT_TRUE(option_info_by_name("Record_Conclusions"));
    EXPECT_EQ(option_info_by_name("Record_Conclusions")->tag, 604);
    EXPECT_EQ(option_info(615)->name, std::string("confirm_creation"));
    EXPECT_EQ(option_info(600), nullptr);
    EXPECT_EQ(option_info_by_name("nothing"), nullptr);
    struct Case {
        uint16_t tag;
        double value;
        bool ok;
    } cases[] = {{601, 1, true},  {601, 2, false},   {601, 0.5, false}, {606, 1, true},
                 {606, 2, false}, {610, 0.05, true}, {610, -1, false},  {611, 5, true},
                 {611, 6, false}, {612, 2.5, false}, {616, 0, true},    {617, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(option_set(c.tag, c.value), c.ok) << c.tag << " " << c.value;
    // A refused value leaves the earlier one in place: tag 610 took 0.05 and then refused -1.
    EXPECT_DOUBLE_EQ(options.certainty_tolerance, 0.05);
    EXPECT_EQ(options.default_combining_a, 5);
    EXPECT_EQ(options.forward_order, 1);
}
