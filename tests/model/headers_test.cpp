// Every header of the knowledge-base model and the expression module stands
// on its own.
#include "expr/helpers.h"
#include "expr/keywords.h"
#include "expr/option_words.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/records.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

#include <gtest/gtest.h>

#include <type_traits>

// Record numbers and counters are 32 bits; labels and priorities keep
// their 16 bits, unsigned and signed.
TEST(ModelHeaders, RecordNumbersAreThirtyTwoBitsAndLabelsSixteen) {
    EXPECT_EQ(sizeof(Word{}.number), 4u);
    EXPECT_EQ(sizeof(Goal{}.number), 4u);
    EXPECT_EQ(sizeof(KbState{}.attribute_counter), 4u);
    EXPECT_GE(RECORD_NUMBER_MAX, 1000000u);
    EXPECT_EQ(sizeof(Rule{}.label), 2u);
    EXPECT_TRUE(std::is_unsigned_v<decltype(Rule{}.label)>);
    EXPECT_EQ(sizeof(Rule{}.priority), 2u);
    EXPECT_TRUE(std::is_signed_v<decltype(Rule{}.priority)>);
    EXPECT_TRUE(std::is_signed_v<decltype(Goal{}.priority)>);
}
