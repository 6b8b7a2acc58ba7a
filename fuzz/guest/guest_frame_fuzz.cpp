// The frame decoder of the guest channel on any bytes.
#include "fuzz/guest/guest_frame_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_guest_frames(data, size);
    return 0;
}
