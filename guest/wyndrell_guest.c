/* The guest side of the channel: frames as docs/guest-protocol.md gives
 * them, read and written over the descriptor the shell passed. */
/* The POSIX interfaces it uses (clock_gettime, poll, fork), declared under
 * a strict -std=c99 or -std=c11 too. */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif
#include "wyndrell_guest.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* The shell sends start and reply frames, and this side sends the other three. A result frame is
   the last thing before the channel closes, while a stay frame leaves it open for the next start
   frame. */
enum { FRAME_START = 1, FRAME_REQUEST = 2, FRAME_REPLY = 3, FRAME_RESULT = 4, FRAME_STAY = 5 };
/* Four bytes of body length, two of kind and two that must be zero, low byte first. The length
   leaves out these eight bytes. */
#define HEADER 8
/* Bounds the body length a header may announce, 1052672 bytes, before memory is taken for it. */
#define BODY_MAX ((1u << 20) + 4096)
/* 0.2 milliseconds. */
#define BUSY_WAIT_NS 200000L

/* Negative while there is no channel, which wg_request, wg_finish and read_frame check before they
   touch the descriptor. */
static int channel = -1;
static int argument_count;
/* Owned here, with the first argument_count entries in use. They are freed when the next start
   frame is read, so a guest that serves several calls must copy what it wants to keep. */
static char* arguments[WG_ARGS_MAX];
static uint32_t window_handle;
static char* window_owner;
static int16_t event[7];
static int event_pending;

/* Growing byte strings for the frames. */
typedef struct {
    unsigned char* bytes;
    size_t length, capacity;
    /* Once set, further puts do nothing, so a frame can be built without checking each step.
       send_frame looks at it at the end. */
    int failed;
} Bytes;

/* Appends n bytes, doubling the capacity until they fit. With 250 of 256 bytes used, 300 more need
   550, so the capacity goes through 512 to 1024. */
static void put(Bytes* b, const void* data, size_t n) {
    if (b->failed) return;
    if (b->length + n > b->capacity) {
        size_t capacity = b->capacity ? b->capacity * 2 : 256;
        while (capacity < b->length + n)
            capacity *= 2;
        /* Kept apart from b->bytes, because a failed realloc leaves the old block allocated and
           the caller still has to free it. */
        unsigned char* grown = realloc(b->bytes, capacity);
        if (!grown) {
            b->failed = 1;
            return;
        }
        b->bytes = grown;
        b->capacity = capacity;
    }
    memcpy(b->bytes + b->length, data, n);
    b->length += n;
}

/* Written byte by byte, low byte first, so that the frame is the same whatever the byte order of
   the machine. */
static void put_u16(Bytes* b, uint16_t v) {
    unsigned char c[2] = {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)};
    put(b, c, 2);
}

static void put_u32(Bytes* b, uint32_t v) {
    unsigned char c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = (unsigned char)((v >> (8 * i)) & 0xFF);
    put(b, c, 4);
}

/* Sends the bit pattern of the double, low half first. 1.0 is 0x3FF0000000000000, so the bytes are
   six zeros, then F0 and 3F. */
static void put_real(Bytes* b, double v) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    put_u32(b, (uint32_t)bits);
    put_u32(b, (uint32_t)(bits >> 32));
}

static uint32_t get_u32(const unsigned char* p) {
    /* The casts come before the shifts: a byte of 128 or more shifted by 24 as a plain int would
       overflow. */
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

typedef struct {
    /* A Reader borrows the frame's body. The body must outlive it and is freed by whoever read the
       frame. */
    const unsigned char* at;
    size_t left;
} Reader;

static int take(Reader* r, void* out, size_t n) {
    /* Takes n bytes or nothing, so a short frame shows up as a 0 that callers chain with &&. */
    if (n > r->left) return 0;
    memcpy(out, r->at, n);
    r->at += n;
    r->left -= n;
    return 1;
}

static int take_u16(Reader* r, uint16_t* v) {
    unsigned char c[2];
    if (!take(r, c, 2)) return 0;
    *v = (uint16_t)(c[0] | c[1] << 8);
    return 1;
}

static int take_u32(Reader* r, uint32_t* v) {
    unsigned char c[4];
    if (!take(r, c, 4)) return 0;
    *v = get_u32(c);
    return 1;
}

static int take_real(Reader* r, double* v) {
    uint32_t low, high;
    if (!take_u32(r, &low) || !take_u32(r, &high)) return 0;
    const uint64_t bits = (uint64_t)high << 32 | low;
    memcpy(v, &bits, sizeof bits);
    return 1;
}

/* A length and that many bytes, as a new zero-terminated string. */
static char* take_text(Reader* r) {
    uint32_t n;
    /* The length is checked against what is left in the frame before it is used, so the allocation
       cannot exceed the body already received. The caller owns the string. */
    if (!take_u32(r, &n) || n > r->left) return NULL;
    char* text = malloc((size_t)n + 1);
    if (!text) return NULL;
    memcpy(text, r->at, n);
    text[n] = 0;
    r->at += n;
    r->left -= n;
    return text;
}

/* A write may take part of the bytes or be broken off by a signal, so it goes on from where it
   stopped until none are left. */
static int write_all(const unsigned char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = write(channel, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 0;
        bytes += w;
        n -= (size_t)w;
    }
    return 1;
}

/* The shell answers within microseconds as a rule: the reply is looked
 * for a moment without sleeping, since waking up costs more. */
static void wait_briefly(void) {
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    do {
        struct pollfd p = {channel, POLLIN, 0};
        /* Nonzero also means a hang-up or an error. The read that follows finds out which. */
        if (poll(&p, 1, 0) != 0) return;
        clock_gettime(CLOCK_MONOTONIC, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) <
             BUSY_WAIT_NS);
}

static int read_all(unsigned char* bytes, size_t n) {
    wait_briefly();
    while (n > 0) {
        const ssize_t r = read(channel, bytes, n);
        if (r < 0 && errno == EINTR) continue;
        /* Zero is the other end having closed. In the middle of a frame or before one, it counts
           as a failure like an error does. */
        if (r <= 0) return 0;
        bytes += r;
        n -= (size_t)r;
    }
    return 1;
}

/* A frame of the kind: its body in *body (to be freed), or 0. */
static int read_frame(unsigned kind, unsigned char** body, size_t* length) {
    unsigned char header[HEADER];
    if (channel < 0 || !read_all(header, HEADER)) return 0;
    const uint32_t n = get_u32(header);
    if (n > BODY_MAX || (unsigned)(header[4] | header[5] << 8) != kind || header[6] || header[7])
        return 0;
    *body = malloc(n ? n : 1);
    if (!*body) return 0;
    if (!read_all(*body, n)) {
        free(*body);
        return 0;
    }
    *length = n;
    return 1;
}

/* The length goes in as zero and send_frame fills it in once the body is complete. */
static void begin_frame(Bytes* b, unsigned kind) {
    put_u32(b, 0);
    put_u16(b, (uint16_t)kind);
    put_u16(b, 0);
}

/* Does not free the buffer, whether or not sending works. The frame for an empty result has 12
   bytes, so the length written into its start is 4. */
static int send_frame(Bytes* b) {
    if (b->failed || b->length < HEADER) return 0;
    const uint32_t n = (uint32_t)(b->length - HEADER);
    for (int i = 0; i < 4; ++i)
        b->bytes[i] = (unsigned char)((n >> (8 * i)) & 0xFF);
    return write_all(b->bytes, b->length);
}

wg_slot wg_empty(void) {
    wg_slot s;
    /* Zero bytes give the tag WG_SLOT_EMPTY and clear the fields that the other builders leave
       alone. */
    memset(&s, 0, sizeof s);
    return s;
}

wg_slot wg_number(int32_t number) {
    wg_slot s = wg_empty();
    s.tag = WG_SLOT_NUMBER;
    s.number = number;
    return s;
}

wg_slot wg_real(double real) {
    wg_slot s = wg_empty();
    s.tag = WG_SLOT_REAL;
    s.real = real;
    return s;
}

/* The slot keeps the pointer and not a copy, so the text must stay unchanged until wg_request has
   returned. The same holds for wg_bytes and for the builders that take a place to fill. */
wg_slot wg_text(const char* text) {
    wg_slot s = wg_empty();
    if (!text) return s;
    s.tag = WG_SLOT_TEXT;
    s.data = text;
    s.length = (uint32_t)strlen(text);
    return s;
}

wg_slot wg_bytes(const void* bytes, uint32_t length) {
    wg_slot s = wg_empty();
    s.tag = WG_SLOT_BYTES;
    s.data = bytes;
    s.length = length;
    return s;
}

wg_slot wg_buffer(char* buffer, uint32_t capacity) {
    wg_slot s = wg_empty();
    if (!buffer) return s;
    s.tag = WG_SLOT_BUFFER;
    s.size = capacity;
    s.out = buffer;
    return s;
}

/* A handle travels in the size field, which put_slot sends for handles and buffer capacities
   alike. */
wg_slot wg_handle(uint32_t handle) {
    wg_slot s = wg_empty();
    s.tag = WG_SLOT_HANDLE;
    s.size = handle;
    return s;
}

wg_slot wg_number_out(int32_t* number) {
    wg_slot s = wg_empty();
    /* Without a place to store the number the slot goes out empty, and fill_slot then accepts
       nothing but an empty slot in the reply. */
    if (!number) return s;
    s.tag = WG_SLOT_NUMBER_OUT;
    s.out = number;
    return s;
}

wg_slot wg_real_out(double* real) {
    wg_slot s = wg_empty();
    if (!real) return s;
    s.tag = WG_SLOT_REAL_OUT;
    s.out = real;
    return s;
}

/* The arguments and the window of the call before are let go. */
static void forget_call(void) {
    for (int i = 0; i < argument_count; ++i) {
        free(arguments[i]);
        arguments[i] = NULL;
    }
    argument_count = 0;
    free(window_owner);
    window_owner = NULL;
}

/* A call's start frame; 0 when it was read. */
static int read_start(void) {
    unsigned char* body;
    size_t length;
    forget_call();
    if (!read_frame(FRAME_START, &body, &length)) return -1;
    Reader r = {body, length};
    uint32_t version = 0, count = 0, handle = 0;
    /* The count is held to WG_ARGS_MAX before the loop below stores into the fixed array. */
    int ok = take_u32(&r, &version) && take_u32(&r, &count) && count <= WG_ARGS_MAX;
    for (uint32_t i = 0; ok && i < count; ++i)
        ok = (arguments[i] = take_text(&r)) != NULL;
    argument_count = ok ? (int)count : 0;
    ok = ok && take_u32(&r, &handle) && (window_owner = take_text(&r)) != NULL;
    for (int i = 0; ok && i < 7; ++i) {
        uint16_t v = 0;
        ok = take_u16(&r, &v);
        event[i] = (int16_t)v;
    }
    uint16_t pending = 0;
    /* Bytes left over mean the frame is not laid out as expected, so it is refused as a short one
       is. */
    ok = ok && take_u16(&r, &pending) && r.left == 0;
    free(body);
    if (!ok) return -1;
    /* Set after the whole frame has proved good, unlike the arguments and the event, which are
       stored while it is read. */
    window_handle = handle;
    event_pending = pending == 1;
    return 0;
}

/* Expects the marker in argv[1] and the descriptor in argv[2]. Text after the number, as in "7x",
   a negative number or one above 1048576 is refused. */
int wg_start(int argc, char** argv) {
    if (argc < 3 || strcmp(argv[1], "W") != 0) return -1;
    char* end = NULL;
    const long fd = strtol(argv[2], &end, 10);
    if (!end || *end || fd < 0 || fd > 1 << 20) return -1;
    channel = (int)fd;
    return read_start();
}

int wg_argument_count(void) {
    return argument_count;
}

const char* wg_argument(int n) {
    return n >= 1 && n <= argument_count ? arguments[n - 1] : NULL;
}

uint32_t wg_window(void) {
    return window_handle;
}

const char* wg_window_owner(void) {
    return window_owner ? window_owner : "";
}

const int16_t* wg_event(void) {
    /* Points at the library's own array, which the next start frame overwrites. */
    return event;
}

int wg_event_pending(void) {
    return event_pending;
}

int wg_channel(void) {
    return channel;
}

/* Writes the tag and then what that kind carries: the number 5 becomes 01 05 00 00 00. Empty slots
   and the two kinds of number to be filled in are the tag alone. */
static void put_slot(Bytes* b, const wg_slot* s) {
    const unsigned char tag = s->tag;
    put(b, &tag, 1);
    switch (s->tag) {
    case WG_SLOT_NUMBER:
        put_u32(b, (uint32_t)s->number);
        break;
    case WG_SLOT_REAL:
        put_real(b, s->real);
        break;
    case WG_SLOT_TEXT:
    case WG_SLOT_BYTES:
        put_u32(b, s->length);
        put(b, s->data, s->length);
        break;
    case WG_SLOT_HANDLE:
    case WG_SLOT_BUFFER:
        put_u32(b, s->size);
        break;
    default:
        break;
    }
}

/* A reply's slot, stored where the request's slot points. */
static int fill_slot(Reader* r, const wg_slot* s) {
    unsigned char tag;
    if (!take(r, &tag, 1)) return 0;
    /* The shell left this slot alone, so the caller's variable keeps its old value. */
    if (tag == WG_SLOT_EMPTY) return 1;
    /* The reply may fill a slot solely as the kind that was requested, which keeps it from writing
       through the out pointer of another type. */
    if (tag != s->tag) return 0;
    if (tag == WG_SLOT_BUFFER) {
        uint32_t n;
        if (!take_u32(r, &n) || n > s->size || n > r->left) return 0;
        memcpy(s->out, r->at, n);
        /* A reply that fills the whole capacity gets no terminator: 600 bytes into a buffer of 600
           are not a C string, 599 are. */
        if (n < s->size) ((char*)s->out)[n] = 0;
        r->at += n;
        r->left -= n;
        return 1;
    }
    if (tag == WG_SLOT_NUMBER_OUT) {
        uint32_t v;
        if (!take_u32(r, &v)) return 0;
        *(int32_t*)s->out = (int32_t)v;
        return 1;
    }
    if (tag == WG_SLOT_REAL_OUT) return take_real(r, (double*)s->out);
    /* Numbers, texts, bytes and handles go one way, so a reply that carries one is a protocol
       error even when the tag matches. */
    return 0;
}

/* Sends one request and waits for its reply. Both carry exactly WG_SLOTS slots, with empty ones
   filling up the rest, so a request without slots is 18 bytes: header, code and eight tags. Slots
   are stored as they are read, so after WG_CHANNEL_FAILED some outputs may already have changed. */
int wg_request(int code, const wg_slot* slots, int count, int32_t* result) {
    if (channel < 0 || count < 0 || count > WG_SLOTS) return WG_CHANNEL_FAILED;
    Bytes b = {NULL, 0, 0, 0};
    begin_frame(&b, FRAME_REQUEST);
    put_u16(&b, (uint16_t)code);
    const wg_slot empty = wg_empty();
    for (int i = 0; i < WG_SLOTS; ++i)
        put_slot(&b, i < count ? &slots[i] : &empty);
    const int sent = send_frame(&b);
    free(b.bytes);
    unsigned char* body;
    size_t length;
    if (!sent || !read_frame(FRAME_REPLY, &body, &length)) return WG_CHANNEL_FAILED;
    Reader r = {body, length};
    uint16_t status = 0;
    uint32_t value = 0;
    int ok = take_u16(&r, &status) && take_u32(&r, &value);
    for (int i = 0; ok && i < WG_SLOTS; ++i)
        ok = fill_slot(&r, i < count ? &slots[i] : &empty);
    ok = ok && r.left == 0;
    free(body);
    if (!ok) return WG_CHANNEL_FAILED;
    /* Stored whatever status the shell gave, so callers look at the status before they use it. */
    if (result) *result = (int32_t)value;
    return status;
}

/* A result frame, or a stay frame; 1 when it was sent. */
static int send_result(const char* result, unsigned kind) {
    const size_t n = result ? strlen(result) : 0;
    Bytes b = {NULL, 0, 0, 0};
    begin_frame(&b, kind);
    put_u32(&b, (uint32_t)n);
    /* An empty string stands in for NULL, since memcpy may not be given a null pointer even for no
       bytes. */
    put(&b, result ? result : "", n);
    /* A text over 511 characters is not cut but left unsent, and the caller hears of it as a
       failure. */
    const int sent = n <= WG_RESULT_MAX && send_frame(&b);
    free(b.bytes);
    return sent;
}

/* Closes the channel even when the result could not be sent, so requests after it give
   WG_CHANNEL_FAILED and a second finish gives -1. */
int wg_finish(const char* result) {
    if (channel < 0) return -1;
    const int sent = send_result(result, FRAME_RESULT);
    close(channel);
    channel = -1;
    return sent ? 0 : -1;
}

/* Each round runs the call, sends its result in a stay frame and waits for the next start frame,
   which replaces the arguments, window and event. */
int wg_serve(int argc, char** argv, wg_call call) {
    if (wg_start(argc, argv) != 0) return -1;
    for (;;) {
        char result[WG_RESULT_MAX + 1];
        result[0] = 0;
        const int last = call(result);
        /* Ends the text at 511 characters if the call left the buffer without a terminator, so
           that strlen stays inside it. */
        result[WG_RESULT_MAX] = 0;
        if (last) return wg_finish(result);
        if (!send_result(result, FRAME_STAY)) return -1;
        /* The shell closes the channel when it ends the guest. */
        if (read_start() != 0) {
            close(channel);
            channel = -1;
            return 0;
        }
    }
}

int wg_write_text(int row, int column, int attribute, const char* text) {
    const wg_slot slots[] = {wg_number(row), wg_number(column), wg_number(attribute),
                             wg_text(text)};
    return wg_request(WG_WRITE_TEXT, slots, 4, NULL);
}

int wg_conclude(const char* text) {
    const wg_slot slot = wg_text(text);
    return wg_request(WG_CONCLUDE, &slot, 1, NULL);
}

int wg_value(const char* attribute, int n, char* buffer, uint32_t size, double* certainty) {
    /* The size goes twice, as the buffer's capacity and as a number, because the request has a
       slot for each. A NULL certainty becomes an empty slot. */
    const wg_slot slots[] = {wg_text(attribute),
                             wg_buffer(buffer, size),
                             wg_number((int32_t)size),
                             wg_real_out(certainty),
                             wg_number(n),
                             wg_number(0)};
    return wg_request(WG_VALUE, slots, 6, NULL);
}

int wg_add_value(const char* attribute, const char* value, int relation, double certainty) {
    const wg_slot slots[] = {wg_text(attribute), wg_text(value), wg_number(relation),
                             wg_real(certainty)};
    return wg_request(WG_ADD_VALUE, slots, 4, NULL);
}

int wg_open_window(int top, int left, int bottom, int right, const char* title, int32_t memory_size,
                   uint32_t* window) {
    /* The request's first slot is unused, so top is the second one. */
    const wg_slot slots[] = {
        wg_empty(),       wg_number(top), wg_number(left),       wg_number(bottom),
        wg_number(right), wg_text(title), wg_number(memory_size)};
    int32_t handle = 0;
    const int status = wg_request(WG_OPEN_WINDOW, slots, 7, &handle);
    /* The handle is 32 unsigned bits carried in the signed result value. *window stays as it was
       when the request fails. */
    if (status == WG_OK && window) *window = (uint32_t)handle;
    return status;
}

int wg_close_window(uint32_t window) {
    const wg_slot slot = wg_handle(window);
    return wg_request(WG_CLOSE_WINDOW, &slot, 1, NULL);
}

int wg_read_memory(uint32_t window, int32_t offset, void* buffer, uint32_t size) {
    /* Raw memory comes back through a buffer slot, so a reply shorter than size is followed by a
       zero byte. One of exactly size bytes gets none, which suits reading a whole variable. */
    const wg_slot slots[] = {wg_handle(window), wg_number(offset), wg_buffer((char*)buffer, size)};
    return wg_request(WG_READ_MEMORY, slots, 3, NULL);
}

int wg_write_memory(uint32_t window, int32_t offset, const void* bytes, uint32_t size) {
    const wg_slot slots[] = {wg_handle(window), wg_number(offset), wg_bytes(bytes, size)};
    return wg_request(WG_WRITE_MEMORY, slots, 3, NULL);
}
