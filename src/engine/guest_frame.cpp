/*
 * Turns the messages of the guest channel into bytes and back, for both ends of the socket pair. A
 * decoder runs one bounds-checked Reader over a body, stops consuming at the first field that does
 * not fit, and accepts the body only when nothing is left over. An encoder reserves a header with
 * begin_frame, appends its fields and lets finish_frame write the length. Each field order is
 * therefore written down twice, once per direction, and the two must change together.
 */
#include "engine/guest_frame.h"

#include <cstring>

namespace {

// A cursor over bytes it does not own, which must outlive it. A read that fails may already have
// consumed part of its field, and the decoders that report bad_at derive it from what is left.
struct Reader {
    const uint8_t* at;
    size_t left;

    bool take(void* out, size_t n) {
        if (n > left) return false;
        std::memcpy(out, at, n);
        at += n;
        left -= n;
        return true;
    }
    bool u16(uint16_t* v) {
        uint8_t b[2];
        if (!take(b, 2)) return false;
        *v = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool u32(uint32_t* v) {
        uint8_t b[4];
        if (!take(b, 4)) return false;
        *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool i32(int32_t* v) {
        uint32_t u;
        if (!u32(&u)) return false;
        *v = int32_t(u);
        return true;
    }
    bool real(double* v) {
        uint32_t low, high;
        // The low word comes first, as put_real writes it. The bits are then copied rather than
        // converted, so the double arrives bit for bit.
        if (!u32(&low) || !u32(&high)) return false;
        const uint64_t bits = uint64_t(high) << 32 | low;
        std::memcpy(v, &bits, sizeof bits);
        return true;
    }
    // A length, then that many bytes; `text` refuses a NUL among them.
    bool bytes(std::string* out, size_t most, bool text) {
        uint32_t n;
        // The length is checked against what is left before at moves. A refused length has itself
        // been consumed, so bad_at then points just behind its four bytes.
        if (!u32(&n) || n > most || n > left) return false;
        if (text && std::memchr(at, 0, n)) return false;
        out->assign(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return true;
    }
};

void put_u16(std::string* out, uint16_t v) {
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8));
}
void put_u32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(char((v >> (8 * i)) & 0xFF));
}
void put_real(std::string* out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, uint32_t(bits));
    put_u32(out, uint32_t(bits >> 32));
}
// Applies no limit of its own. Data longer than the reader's bound is still written, and the other
// end refuses it.
void put_bytes(std::string* out, const std::string& bytes) {
    put_u32(out, uint32_t(bytes.size()));
    out->append(bytes);
}

// Starts a frame; finish_frame fills in the length.
size_t begin_frame(std::string* frame, uint16_t kind) {
    // An offset and not a pointer, because later appends may move the string's storage, and the
    // string may already hold earlier frames.
    const size_t at = frame->size();
    put_u32(frame, 0);
    put_u16(frame, kind);
    put_u16(frame, 0);
    return at;
}
void finish_frame(std::string* frame, size_t at) {
    // The length counts the body alone. A request with eight empty slots has 2 bytes of code and 8
    // tags: the string grows by 18 bytes, and 18 - 8 gives 10.
    const uint32_t length = uint32_t(frame->size() - at - GUEST_FRAME_HEADER);
    for (int i = 0; i < 4; ++i)
        (*frame)[at + size_t(i)] = char((length >> (8 * i)) & 0xFF);
}

// A request's slot: what the guest sends, or what it asks for.
bool read_request_slot(Reader* r, GuestSlot* s, uint32_t* buffers) {
    if (!r->take(&s->tag, 1)) return false;
    switch (s->tag) {
    case GUEST_SLOT_EMPTY:
    // In a request these two tags only ask for a value, so no payload follows them.
    case GUEST_SLOT_NUMBER_OUT:
    case GUEST_SLOT_REAL_OUT:
        return true;
    case GUEST_SLOT_NUMBER:
        return r->i32(&s->number);
    case GUEST_SLOT_REAL:
        return r->real(&s->real);
    case GUEST_SLOT_TEXT:
        return r->bytes(&s->data, GUEST_DATA_MAX, true);
    case GUEST_SLOT_BYTES:
        return r->bytes(&s->data, GUEST_DATA_MAX, false);
    case GUEST_SLOT_HANDLE:
        return r->u32(&s->size);
    case GUEST_SLOT_BUFFER:
        // The running total never exceeds GUEST_DATA_MAX, so the subtraction cannot wrap, as
        // adding first could. With 1048576 allowed, a buffer of 600000 leaves 448576, and a second
        // one of 600000 is refused.
        if (!r->u32(&s->size) || s->size > GUEST_DATA_MAX - *buffers) return false;
        *buffers += s->size;
        return true;
    default:
        return false;
    }
}

void write_request_slot(std::string* out, const GuestSlot& s) {
    out->push_back(char(s.tag));
    switch (s.tag) {
    case GUEST_SLOT_NUMBER:
        put_u32(out, uint32_t(s.number));
        break;
    case GUEST_SLOT_REAL:
        put_real(out, s.real);
        break;
    case GUEST_SLOT_TEXT:
    case GUEST_SLOT_BYTES:
        put_bytes(out, s.data);
        break;
    case GUEST_SLOT_HANDLE:
    case GUEST_SLOT_BUFFER:
        put_u32(out, s.size);
        break;
    default:
        break;
    }
}

// A reply's slot: what was filled in.
bool read_reply_slot(Reader* r, GuestSlot* s) {
    if (!r->take(&s->tag, 1)) return false;
    switch (s->tag) {
    case GUEST_SLOT_EMPTY:
        return true;
    // The contents land in data, and size stays 0. Whether they fit the capacity the request gave
    // is not checked here.
    case GUEST_SLOT_BUFFER:
        return r->bytes(&s->data, GUEST_DATA_MAX, false);
    case GUEST_SLOT_NUMBER_OUT:
        return r->i32(&s->number);
    case GUEST_SLOT_REAL_OUT:
        return r->real(&s->real);
    default:
        return false;
    }
}

// A slot that still holds an input tag, such as a number or a handle, goes out as empty. The reply
// thus keeps its eight slots and uses only tags that read_reply_slot accepts.
void write_reply_slot(std::string* out, const GuestSlot& s) {
    switch (s.tag) {
    case GUEST_SLOT_BUFFER:
        out->push_back(char(s.tag));
        put_bytes(out, s.data);
        break;
    case GUEST_SLOT_NUMBER_OUT:
        out->push_back(char(s.tag));
        put_u32(out, uint32_t(s.number));
        break;
    case GUEST_SLOT_REAL_OUT:
        out->push_back(char(s.tag));
        put_real(out, s.real);
        break;
    default:
        out->push_back(char(GUEST_SLOT_EMPTY));
        break;
    }
}

} // namespace

// The caller must supply GUEST_FRAME_HEADER bytes. The three reads take 4 + 2 + 2 of them and so
// cannot fail, which is why their results are ignored. The header's fields are filled in even when
// the answer is false.
bool guest_read_header(const uint8_t* bytes, GuestFrameHeader* header) {
    Reader r{bytes, GUEST_FRAME_HEADER};
    uint16_t reserved = 0;
    r.u32(&header->length);
    r.u16(&header->kind);
    r.u16(&reserved);
    return reserved == 0 && header->length <= GUEST_BODY_MAX && header->kind >= FRAME_START &&
           header->kind <= FRAME_STAY;
}

bool guest_decode_request(const uint8_t* body, size_t size, GuestRequest* out, size_t* bad_at) {
    Reader r{body, size};
    uint32_t buffers = 0;
    bool ok = r.u16(&out->code);
    for (GuestSlot& s : out->slots) {
        // The loop goes on after a failure so that every slot is reset, while the test of ok keeps
        // the reader where it stopped.
        s = GuestSlot{};
        ok = ok && read_request_slot(&r, &s, &buffers);
    }
    ok = ok && r.left == 0;
    // In a body of 12 bytes whose code and eight empty slots take 10, the two spare bytes give a
    // bad_at of 10.
    if (!ok && bad_at) *bad_at = size - r.left;
    return ok;
}

bool guest_decode_reply(const uint8_t* body, size_t size, GuestReply* out) {
    Reader r{body, size};
    if (!r.u16(&out->status) || !r.i32(&out->result)) return false;
    for (GuestSlot& s : out->slots) {
        s = GuestSlot{};
        if (!read_reply_slot(&r, &s)) return false;
    }
    return r.left == 0;
}

bool guest_decode_start(const uint8_t* body, size_t size, GuestStart* out) {
    Reader r{body, size};
    uint32_t count = 0;
    // The count is held to its bound before the vector is sized from it.
    if (!r.i32(&out->version) || !r.u32(&count) || count > GUEST_ARGS_MAX) return false;
    out->arguments.assign(count, std::string());
    for (std::string& a : out->arguments)
        if (!r.bytes(&a, GUEST_DATA_MAX, true)) return false;
    uint16_t pending = 0;
    if (!r.u32(&out->window.handle) || !r.bytes(&out->window.owner, GUEST_DATA_MAX, true))
        return false;
    for (int16_t& e : out->window.event) {
        uint16_t v;
        if (!r.u16(&v)) return false;
        e = int16_t(v);
    }
    if (!r.u16(&pending) || pending > 1) return false;
    out->window.event_pending = pending == 1;
    return r.left == 0;
}

bool guest_decode_result(const uint8_t* body, size_t size, std::string* text, size_t* bad_at) {
    Reader r{body, size};
    const bool ok = r.bytes(text, GUEST_RESULT_MAX, true) && r.left == 0;
    if (!ok && bad_at) *bad_at = size - r.left;
    return ok;
}

void guest_encode_request(const GuestRequest& request, std::string* frame) {
    const size_t at = begin_frame(frame, FRAME_REQUEST);
    put_u16(frame, request.code);
    for (const GuestSlot& s : request.slots)
        write_request_slot(frame, s);
    finish_frame(frame, at);
}

void guest_encode_reply(const GuestReply& reply, std::string* frame) {
    const size_t at = begin_frame(frame, FRAME_REPLY);
    put_u16(frame, reply.status);
    put_u32(frame, uint32_t(reply.result));
    for (const GuestSlot& s : reply.slots)
        write_reply_slot(frame, s);
    finish_frame(frame, at);
}

void guest_encode_start(const GuestStart& start, std::string* frame) {
    const size_t at = begin_frame(frame, FRAME_START);
    put_u32(frame, uint32_t(start.version));
    put_u32(frame, uint32_t(start.arguments.size()));
    for (const std::string& a : start.arguments)
        put_bytes(frame, a);
    put_u32(frame, start.window.handle);
    put_bytes(frame, start.window.owner);
    for (int16_t e : start.window.event)
        put_u16(frame, uint16_t(e));
    put_u16(frame, start.window.event_pending ? 1 : 0);
    finish_frame(frame, at);
}

// Only the kind in the header depends on stay. The body is the same, so guest_decode_result serves
// both kinds.
void guest_encode_result(const std::string& text, std::string* frame, bool stay) {
    const size_t at = begin_frame(frame, stay ? FRAME_STAY : FRAME_RESULT);
    put_bytes(frame, text);
    finish_frame(frame, at);
}
