// Long random sequences of the model's operations, as the editors and the
// engine would make them; after each stretch kb_reindex must find nothing to
// repair, so every where-used list, index and copy agrees with the forward
// links.
#include "kb_fixture.h"
#include "model_ops.h"

class Consistency : public KbTest {};

TEST_F(Consistency, RandomOperationsKeepEveryLinkInStep) {
    options.confirm_creation = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pools_reset();
        kb_new();
        model_ops::Choices r(seed);
        for (int i = 0; i < 600; ++i) {
            model_ops::step(r);
            if (i % 50 == 49) {
                ASSERT_EQ(kb_reindex(), 0u) << "seed " << seed << " step " << i;
            }
        }
        ASSERT_EQ(kb_reindex(), 0u) << "seed " << seed;
    }
}
