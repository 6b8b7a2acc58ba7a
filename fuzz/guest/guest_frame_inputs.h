// What the guest-frame fuzz target does with one input; the frame tests
// replay its corpus through the same operations in the ordinary build.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as the shell reads a guest's channel: frame after frame,
// each header checked and each body decoded by its kind. Whatever decodes
// must encode to the same bytes and decode again to the same frame; aborts
// when it does not.
void fuzz_guest_frames(const uint8_t* data, size_t size);
