/*
 * Hands each fuzzer input to the round-trip check of knowledge-base texts.
 */
#include "kb_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_kbs_reader(data, size);
    return 0;
}
