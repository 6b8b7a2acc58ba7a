/* Writing a guest program for Wyndrell in C.
 *
 * Wyndrell starts a guest with three arguments: the program's path, the
 * marker "W" and the number of a socket descriptor, the guest's end of its
 * channel to the shell. Over it the shell sends the arguments (and, for a
 * guest window, the window's record); the guest makes requests, each
 * answered by a status (0 success, 1 failure, 2 a request the shell does not
 * know) and a result value; at the end the guest sends its result text.
 * docs/guest-protocol.md describes every frame and request.
 *
 *     #include "wyndrell_guest.h"
 *     int main(int argc, char** argv) {
 *         if (wg_start(argc, argv) != 0) return 2;
 *         wg_conclude("Hello from a guest");
 *         return wg_finish("42") == 0 ? 0 : 1;
 *     }
 *
 * The library keeps one channel per process and is not thread-safe.
 */
#ifndef WYNDRELL_GUEST_H
#define WYNDRELL_GUEST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the interface, as request WG_VERSION gives it. */
#define WG_PROTOCOL_VERSION 1002
#define WG_SLOTS 8
#define WG_ARGS_MAX 16
#define WG_RESULT_MAX 511

/* Statuses; WG_CHANNEL_FAILED is the library's own: the shell is gone or
 * sent what it should not, and the guest should end. */
enum { WG_OK = 0, WG_FAILED = 1, WG_UNKNOWN = 2, WG_CHANNEL_FAILED = -1 };

/* Request codes. */
enum {
    WG_WRITE_TEXT = 94, /* row, column, attribute, text */
    WG_DRAW_BOX = 95,   /* top, left, height, width, fill, border, style */
    WG_ARGUMENT = 96,   /* n, buffer, size */
    WG_COMMAND = 97,    /* command number, file name or empty */
    WG_USER_TURN = 98,  /* the user works with the menus once this guest ends */
    WG_END_TURN = 99,   /* ends that turn */
    WG_CHILD = 100,     /* object or empty, n, buffer, size */
    WG_CHILD_COUNT = 101,
    WG_ATTRIBUTE_EXISTS = 102,
    WG_VALUE = 103,     /* attribute, buffer, size, certainty out, n, pursue */
    WG_ADD_VALUE = 104, /* attribute, value, relation, certainty */
    WG_VALUE_COUNT = 105,
    WG_SHOW_PICTURE = 106,
    WG_SHOW_TEXT = 107,
    WG_WHY = 108,
    WG_SHOW_INFORMATION = 109,
    WG_HAS_INFORMATION = 110,
    WG_QUESTION = 111,
    WG_STOP_INFERENCE = 112,
    WG_CONCLUDE = 113,
    WG_OPEN_WINDOW = 114, /* -, top, left, bottom, right, title, memory size */
    WG_CLOSE_WINDOW = 115,
    WG_CHOICE_COUNT = 116,
    WG_CHOICE = 117,
    WG_SUBJECT = 118,
    WG_NEW_OBJECT = 119,
    WG_DELETE_OBJECT = 120,
    WG_TRUTH_VALUE = 121,
    WG_WHOLE_NUMBER = 122,
    WG_REAL_NUMBER = 123,
    WG_SAME_NAMES = 124,
    WG_TRUTH_TEXT = 125,
    WG_NUMBER_TEXT = 126,
    WG_REAL_TEXT = 127,
    WG_HEX_TEXT = 128,
    WG_VERSION = 129,
    WG_FOPEN = 130,
    WG_FPRINTF = 131,
    WG_FCLOSE = 132,
    WG_FEOF = 133,
    WG_FFLUSH = 134,
    WG_FGETC = 135,
    WG_FGETS = 136,
    WG_FPUTC = 137,
    WG_FPUTS = 138,
    WG_FREAD = 139,
    WG_FSCANF = 140,
    WG_FSEEK = 141,
    WG_FTELL = 142,
    WG_FWRITE = 143,
    WG_REMOVE = 144,
    WG_UNGETC = 145,
    WG_DIRECTORY_COUNT = 146,
    WG_DIRECTORY = 147,
    WG_ATTRIBUTE_COUNT = 148,
    WG_ATTRIBUTE = 149,
    WG_REMOVE_VALUE = 150,
    WG_PROPERTY = 151,
    WG_PARENT_COUNT = 152,
    WG_PARENT = 153,
    WG_SETTING = 154,
    WG_KEEP_GOING = 155,
    WG_SPRINTF = 156,
    WG_READ_MEMORY = 160,  /* window, offset, buffer */
    WG_WRITE_MEMORY = 161, /* window, offset, bytes */
    WG_RULE_COUNT = 162,
    WG_RULE = 163 /* n, buffer, size: the rule as the listing writes it */
};

/* Slot tags, as the frames carry them. */
enum {
    WG_SLOT_EMPTY = 0,
    WG_SLOT_NUMBER = 1,
    WG_SLOT_REAL = 2,
    WG_SLOT_TEXT = 3,
    WG_SLOT_BYTES = 4,
    WG_SLOT_BUFFER = 5,
    WG_SLOT_HANDLE = 6,
    WG_SLOT_NUMBER_OUT = 7,
    WG_SLOT_REAL_OUT = 8
};

/* One slot of a request. Build it with the functions below; a buffer, a
 * number out and a real out are filled in by the reply (a buffer gets its
 * terminator when there is room; what the shell leaves untouched stays as
 * it was). */
typedef struct {
    unsigned char tag;
    int32_t number;
    uint32_t size; /* a handle, or a buffer's capacity */
    double real;
    const void* data; /* a text or bytes sent */
    uint32_t length;
    void* out; /* a buffer, an int32_t or a double to fill */
} wg_slot;

wg_slot wg_empty(void);
wg_slot wg_number(int32_t number);
wg_slot wg_real(double real);
wg_slot wg_text(const char* text); /* NULL: an empty slot */
wg_slot wg_bytes(const void* bytes, uint32_t length);
wg_slot wg_buffer(char* buffer, uint32_t capacity);
wg_slot wg_handle(uint32_t handle);
wg_slot wg_number_out(int32_t* number);
wg_slot wg_real_out(double* real);

/* Reads the start frame; 0 when the program was started by the shell,
 * -1 otherwise (then nothing else works). */
int wg_start(int argc, char** argv);
/* The arguments (n from 1; NULL beyond the count). */
int wg_argument_count(void);
const char* wg_argument(int n);
/* The guest window the run is for: its handle (0 when none), the name of
 * its owner, the event that started the run (kind, column, row, character,
 * scan code, modifier, latch) and whether the run is for that event. */
uint32_t wg_window(void);
const char* wg_window_owner(void);
const int16_t* wg_event(void);
int wg_event_pending(void);

/* Makes a request of up to WG_SLOTS slots; gives the status, or
 * WG_CHANNEL_FAILED. *result (when given) gets the result value. */
int wg_request(int code, const wg_slot* slots, int count, int32_t* result);
/* Sends the result text (at most WG_RESULT_MAX characters; NULL is empty)
 * and closes the channel; 0 when it was sent. */
int wg_finish(const char* result);
/* A guest that stays running: wg_serve starts it and serves calls one
 * after another on the same channel, so that a call costs a round trip
 * instead of a process. For each call, `call` reads that call's arguments
 * (wg_argument and the rest), makes its requests, and writes its result
 * text into `result` (room for WG_RESULT_MAX characters and the
 * terminator; empty at first). It gives 0 to go on serving, anything else
 * to make this result the last. wg_serve gives 0 once Wyndrell has ended
 * the guest (it closes the channel when the knowledge base is closed or it
 * ends), -1 when the program was not started by Wyndrell or the channel
 * failed. A guest that keeps state between calls must allow for a call
 * made in a process of its own: a nested call of the same program (from a
 * request of this one) starts the program again. */
typedef int (*wg_call)(char* result);
int wg_serve(int argc, char** argv, wg_call call);

/* The channel's descriptor, for tests that speak the frames themselves. */
int wg_channel(void);

/* Shorthands for frequent requests; each gives the status. */
int wg_write_text(int row, int column, int attribute, const char* text);
int wg_conclude(const char* text);
int wg_value(const char* attribute, int n, char* buffer, uint32_t size, double* certainty);
int wg_add_value(const char* attribute, const char* value, int relation, double certainty);
int wg_open_window(int top, int left, int bottom, int right, const char* title, int32_t memory_size,
                   uint32_t* window);
int wg_close_window(uint32_t window);
int wg_read_memory(uint32_t window, int32_t offset, void* buffer, uint32_t size);
int wg_write_memory(uint32_t window, int32_t offset, const void* bytes, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif
