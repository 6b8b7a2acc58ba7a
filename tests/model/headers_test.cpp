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

TEST(ModelHeaders, RecordNumbersAreSixteenBit) {
    EXPECT_EQ(sizeof(Word{}.number), 2u);
    EXPECT_EQ(RECORD_NUMBER_MAX, 65535u);
}
