// Sequences of the model's operations chosen by the input's bytes, on a
// fresh knowledge base each time; afterwards every index and where-used list
// must agree with the forward links.
#include <cstdlib>

#include "core/pool.h"
#include "model_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pools_reset();
    kb_new();
    options.confirm_creation = 0;
    model_ops::Choices choices(data, size);
    while (!choices.done())
        model_ops::step(choices);
    if (kb_reindex() != 0) std::abort();
    return 0;
}
