/*
 * Walks a buffer of frames laid end to end and aborts when one that decodes does not encode back
 * to its own bytes. The length in each header cuts off the frame, its kind picks the decoder and
 * encoder, and the outcome is compared with the input. A refused header or a frame cut short ends
 * the walk quietly.
 */
#include "fuzz/guest/guest_frame_inputs.h"

#include <cstdlib>
#include <string>

#include "engine/guest_frame.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The frame re-encoded must be the input's frame exactly, header included.
void same_frame(const uint8_t* frame, size_t size, const std::string& encoded) {
    // The size test is needed as well: compare() reads only the first size bytes of encoded, so
    // extra bytes at its end would pass.
    require(encoded.size() == size &&
            encoded.compare(0, size, reinterpret_cast<const char*>(frame), size) == 0);
}

// size must be at least GUEST_FRAME_HEADER, or length wraps round.
void check_body(uint16_t kind, const uint8_t* frame, size_t size) {
    const uint8_t* body = frame + GUEST_FRAME_HEADER;
    const size_t length = size - GUEST_FRAME_HEADER;
    std::string encoded;
    switch (kind) {
    case FRAME_REQUEST: {
        GuestRequest r;
        if (!guest_decode_request(body, length, &r)) return;
        guest_encode_request(r, &encoded);
        break;
    }
    case FRAME_REPLY: {
        GuestReply r;
        if (!guest_decode_reply(body, length, &r)) return;
        guest_encode_reply(r, &encoded);
        break;
    }
    case FRAME_START: {
        GuestStart s;
        if (!guest_decode_start(body, length, &s)) return;
        guest_encode_start(s, &encoded);
        break;
    }
    default: { // a result or a stay frame
        std::string text;
        if (!guest_decode_result(body, length, &text)) return;
        require(text.size() <= GUEST_RESULT_MAX);
        guest_encode_result(text, &encoded, kind == FRAME_STAY);
        break;
    }
    }
    same_frame(frame, size, encoded);
}

} // namespace

void fuzz_guest_frames(const uint8_t* data, size_t size) {
    while (size >= GUEST_FRAME_HEADER) {
        GuestFrameHeader header{};
        if (!guest_read_header(data, &header)) return;
        require(header.length <= GUEST_BODY_MAX);
        const size_t whole = GUEST_FRAME_HEADER + header.length;
        // Stops before check_body would read past the end of the input.
        if (whole > size) return;
        check_body(header.kind, data, whole);
        data += whole;
        size -= whole;
    }
}
