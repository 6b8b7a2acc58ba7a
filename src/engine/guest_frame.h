// The frames of the guest channel: what the shell and a guest program say
// to each other over their socket pair. Every frame is a header (the body's
// length as a 32-bit number, the kind as a 16-bit number, 16 bits of 0),
// then the body; numbers are little-endian. The shell sends a start frame,
// then one reply for each request; the guest sends requests and ends with
// its result. docs/guest-protocol.md gives every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The version of the interface, as service 129 gives it.
constexpr int32_t GUEST_PROTOCOL_VERSION = 1002;

constexpr size_t GUEST_FRAME_HEADER = 8;
// The most bytes one slot may carry or ask for, and all the buffers of one
// request together.
constexpr uint32_t GUEST_DATA_MAX = 1u << 20;
// The longest body: one slot's data at most, and the rest of the frame.
constexpr uint32_t GUEST_BODY_MAX = GUEST_DATA_MAX + 4096;
// The longest result text; a longer one fails the run.
constexpr size_t GUEST_RESULT_MAX = 511;
constexpr int GUEST_SLOTS = 8;
constexpr int GUEST_ARGS_MAX = 16;

enum GuestFrameKind : uint16_t {
    FRAME_START = 1,   // shell to guest: version, arguments, window record
    FRAME_REQUEST = 2, // guest to shell: a request code and eight slots
    FRAME_REPLY = 3,   // shell to guest: status, result value, what was filled
    FRAME_RESULT = 4,  // guest to shell: the result text; the last frame
    // Guest to shell: the result text, and the guest stays for the next
    // call, whose start frame comes on the same channel.
    FRAME_STAY = 5,
};

// What a slot holds. A request's slots carry what the guest sends (a
// number, a real, a text, bytes, a handle) or ask for something back (a
// buffer of a size, a number, a real); the reply's slots hold what was
// filled in, and are empty where nothing was (a buffer left untouched).
enum GuestSlotTag : uint8_t {
    GUEST_SLOT_EMPTY = 0,
    GUEST_SLOT_NUMBER = 1,     // a signed 32-bit number
    GUEST_SLOT_REAL = 2,       // an IEEE 754 double
    GUEST_SLOT_TEXT = 3,       // bytes without a NUL
    GUEST_SLOT_BYTES = 4,      // any bytes
    GUEST_SLOT_BUFFER = 5,     // request: its capacity; reply: its new contents
    GUEST_SLOT_HANDLE = 6,     // a 32-bit handle the shell gave out
    GUEST_SLOT_NUMBER_OUT = 7, // reply: a signed 32-bit number
    GUEST_SLOT_REAL_OUT = 8,   // reply: a double
    GUEST_SLOT_TAGS
};

struct GuestSlot {
    uint8_t tag = GUEST_SLOT_EMPTY;
    int32_t number = 0;
    uint32_t size = 0; // a handle, or a buffer's capacity
    double real = 0;
    std::string data;
};

struct GuestRequest {
    uint16_t code = 0;
    GuestSlot slots[GUEST_SLOTS];
};

struct GuestReply {
    uint16_t status = 2;
    int32_t result = 0;
    GuestSlot slots[GUEST_SLOTS];
};

// The window record a guest is started for (handle 0: none).
struct GuestWindowView {
    uint32_t handle = 0;
    std::string owner;
    int16_t event[7] = {}; // kind, column, row, character, scan, modifier, latch
    bool event_pending = false;
};

struct GuestStart {
    int32_t version = GUEST_PROTOCOL_VERSION;
    std::vector<std::string> arguments; // at most GUEST_ARGS_MAX
    GuestWindowView window;
};

struct GuestFrameHeader {
    uint32_t length;
    uint16_t kind;
};

// Reads the 8 header bytes; false for a length over GUEST_BODY_MAX, a kind
// that is none of the five, or reserved bits set.
bool guest_read_header(const uint8_t* bytes, GuestFrameHeader* header);

// Each decoder takes a whole body and gives false, leaving *out in no
// particular state, unless the body is exactly one well-formed frame of its
// kind: every length within what is left and within its bound, every tag
// known, no NUL in a text, nothing left over. Where bad_at is given, a
// request or result that fails gets the offset in the body where reading
// stopped.
bool guest_decode_request(const uint8_t* body, size_t size, GuestRequest* out,
                          size_t* bad_at = nullptr);
bool guest_decode_reply(const uint8_t* body, size_t size, GuestReply* out);
bool guest_decode_start(const uint8_t* body, size_t size, GuestStart* out);
// A result frame's body, and a stay frame's.
bool guest_decode_result(const uint8_t* body, size_t size, std::string* text,
                         size_t* bad_at = nullptr);

// Each encoder appends a whole frame, header included.
void guest_encode_request(const GuestRequest& request, std::string* frame);
void guest_encode_reply(const GuestReply& reply, std::string* frame);
void guest_encode_start(const GuestStart& start, std::string* frame);
void guest_encode_result(const std::string& text, std::string* frame, bool stay = false);
