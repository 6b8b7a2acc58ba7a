/* The test guest: each argument is one request, its code and slots
 * separated by '~' (n:NUMBER, r:REAL, t:TEXT, d:HEX bytes, b:SIZE buffer,
 * h:HANDLE or h:$K for the result of request K, o a number out, q a real
 * out, - empty). The result text tells, request by request, the status,
 * the result value and what each slot got back:
 * "STATUS RESULT[ SLOT=VALUE...]", joined by " ; ".
 * An argument "mode:..." first does something a well-behaved guest does
 * not, for the tests of hostile guests. */
/* The POSIX interfaces it uses (clock_gettime, poll, fork), declared under
 * a strict -std=c99 or -std=c11 too. */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "wyndrell_guest.h"

/* Bounds both the requests main carries out and the results kept for $K. */
#define REQUESTS_MAX 16
#define BUFFER_MAX 4096

/* Result of request K, kept so that a later slot h:$K can pass it on as a handle. An entry whose
   request has not run yet is 0. */
static int32_t results[REQUESTS_MAX];
/* The reply text gathered so far. It starts empty, and main relies on that to tell whether a mode
   left a reply of its own. */
static char out[8192];

/* The limit counts the free space less one byte for the terminator, so text that no longer fits is
   cut without a sign. */
static void append(const char* text) {
    strncat(out, text, sizeof out - strlen(out) - 1);
}

/* Takes lower-case digits; any other character gives -1, so the hex in requests is written with
   0-9 and a-f. */
static int hex_value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/* Two digits make one byte: "0a7879" gives the 3 bytes 0a 78 79. An odd last digit is ignored, and
   decoding stops at the given limit. */
static size_t unhex(const char* text, unsigned char* bytes, size_t most) {
    size_t n = 0;
    for (; text[0] && text[1] && n < most; text += 2)
        bytes[n++] = (unsigned char)(hex_value(text[0]) * 16 + hex_value(text[1]));
    return n;
}

/* Writes straight to the channel, past wg_request, so that a test can send bytes the guest library
   would not produce. */
static void write_raw(const char* hex) {
    static unsigned char bytes[1 << 16];
    const size_t n = unhex(hex, bytes, sizeof bytes);
    if (write(wg_channel(), bytes, n) < 0) exit(4);
}

/* The rest of the reply, if any comes, read and dropped. */
static void drain(void) {
    char buffer[256];
    while (read(wg_channel(), buffer, sizeof buffer) > 0) {
    }
}

/* Builds a result frame by hand: four bytes of body length (604), four bytes holding 4, four bytes
   of text length (600), then 600 times 'x'. The body length leaves out the first eight bytes.
   memcpy stores both lengths in the machine's own byte order. */
static void send_long_result(void) {
    unsigned char frame[8 + 4 + 600];
    memset(frame, 'x', sizeof frame);
    const uint32_t body = 4 + 600;
    memcpy(frame, &body, 4);
    frame[4] = 4;
    frame[5] = frame[6] = frame[7] = 0;
    const uint32_t length = 600;
    memcpy(frame + 8, &length, 4);
    if (write(wg_channel(), frame, sizeof frame) < 0) exit(4);
}

static int mode(const char* what) {
    if (strncmp(what, "raw:", 4) == 0) {
        write_raw(what + 4);
        drain();
        return 0;
    }
    if (strcmp(what, "say") == 0) {
        printf("said on standard output\n");
        fprintf(stderr, "said on standard error\n");
        fflush(stdout);
        return 1;
    }
    if (strcmp(what, "exit") == 0) exit(3);
    if (strcmp(what, "exit0") == 0) exit(0);
    if (strcmp(what, "crash") == 0) abort();
    if (strcmp(what, "midframe") == 0) {
        write_raw("200000000200000081");
        exit(0);
    }
    if (strcmp(what, "hang") == 0)
        for (;;)
            pause();
    if (strcmp(what, "ignore-term") == 0) {
        signal(SIGTERM, SIG_IGN);
        for (;;)
            pause();
    }
    if (strncmp(what, "orphan:", 7) == 0) {
        /* A child in the guest's group that ignores SIGTERM, its number in
         * the file named; the guest itself then never answers. */
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGTERM, SIG_IGN);
            for (;;)
                pause();
        }
        FILE* f = fopen(what + 7, "w");
        if (f) {
            fprintf(f, "%d\n", (int)child);
            fclose(f);
        }
        for (;;)
            pause();
    }
    if (strcmp(what, "flood") == 0)
        for (;;)
            wg_request(WG_VERSION, NULL, 0, NULL);
    if (strncmp(what, "repeat:", 7) == 0) {
        for (long n = strtol(what + 7, NULL, 10); n > 0; --n)
            if (wg_request(WG_VERSION, NULL, 0, NULL) != WG_OK) return 0;
        return 1;
    }
    if (strcmp(what, "long-result") == 0) {
        send_long_result();
        return 0;
    }
    if (strcmp(what, "hang-after-result") == 0) {
        wg_finish("done");
        for (;;)
            pause();
    }
    if (strcmp(what, "fds") == 0) {
        /* The descriptors this guest was given, in the order of their numbers. */
        DIR* d = opendir("/proc/self/fd");
        if (!d) return 1;
        struct dirent* e;
        while ((e = readdir(d)) != NULL)
            if (e->d_name[0] != '.' && atoi(e->d_name) != dirfd(d)) {
                if (out[0]) append(" ");
                append(e->d_name);
            }
        closedir(d);
        append(" end");
        return 1;
    }
    if (strcmp(what, "window") == 0) {
        const int16_t* e = wg_event();
        snprintf(out, sizeof out, "%u %s %d %d %d %d %d %d", (unsigned)wg_window(),
                 wg_window_owner(), wg_event_pending(), e[0], e[1], e[2], e[3], e[4]);
        return 1;
    }
    if (strcmp(what, "arguments") == 0) {
        snprintf(out, sizeof out, "%d", wg_argument_count());
        for (int i = 2; i <= wg_argument_count(); ++i) {
            append(" ");
            append(wg_argument(i));
        }
        return 1;
    }
    return 1;
}

/* The pointers are storage owned by request(), one set for each slot; they must stay valid until
   the reply is in, as the slot may refer to them. A text slot points into the caller's copy of the
   line. */
static wg_slot parse_slot(const char* slot_text, char* buffer, int32_t* number, double* real,
                          unsigned char* bytes) {
    if (slot_text[0] == 'n' && slot_text[1] == ':')
        return wg_number((int32_t)strtol(slot_text + 2, NULL, 10));
    if (slot_text[0] == 'r' && slot_text[1] == ':') return wg_real(strtod(slot_text + 2, NULL));
    if (slot_text[0] == 't' && slot_text[1] == ':') return wg_text(slot_text + 2);
    if (slot_text[0] == 'd' && slot_text[1] == ':')
        return wg_bytes(bytes, (uint32_t)unhex(slot_text + 2, bytes, BUFFER_MAX));
    if (slot_text[0] == 'b' && slot_text[1] == ':') {
        const uint32_t size = (uint32_t)strtoul(slot_text + 2, NULL, 10);
        /* The '#' filling lets request() tell bytes the reply wrote from bytes it left alone. The
           whole buffer is filled, however small the size told to the shell. */
        memset(buffer, '#', BUFFER_MAX);
        buffer[BUFFER_MAX] = 0;
        return wg_buffer(buffer, size < BUFFER_MAX ? size : BUFFER_MAX);
    }
    if (slot_text[0] == 'h' && slot_text[1] == ':') {
        /* The index is taken modulo the table size, so a large K stays inside results. */
        if (slot_text[2] == '$')
            return wg_handle((uint32_t)results[atoi(slot_text + 3) % REQUESTS_MAX]);
        return wg_handle((uint32_t)strtoul(slot_text + 2, NULL, 10));
    }
    if (slot_text[0] == 'o') return wg_number_out(number);
    if (slot_text[0] == 'q') return wg_real_out(real);
    return wg_empty();
}

/* Sends one request and appends its reply. strtok_r treats neighbouring '~' as one separator,
   which is why an empty slot has to be written as "-". Lines are cut to 1023 characters. */
static void request(int k, const char* line) {
    static char buffers[WG_SLOTS][BUFFER_MAX + 1];
    static unsigned char bytes[WG_SLOTS][BUFFER_MAX];
    int32_t numbers[WG_SLOTS] = {0};
    double reals[WG_SLOTS] = {0};
    wg_slot slots[WG_SLOTS];
    char copy[1024];
    snprintf(copy, sizeof copy, "%s", line);
    char* save = NULL;
    const char* code = strtok_r(copy, "~", &save);
    int count = 0;
    /* The count is tested first, so parsing stops at WG_SLOTS and later slots in the line are
       dropped. */
    for (char* slot_text; count < WG_SLOTS && (slot_text = strtok_r(NULL, "~", &save));) {
        slots[count] =
            parse_slot(slot_text, buffers[count], &numbers[count], &reals[count], bytes[count]);
        ++count;
    }
    int32_t result = 0;
    const int status = wg_request(atoi(code), slots, count, &result);
    /* Stored even when the status is not 0, so $K then passes on whatever result that request
       left. */
    results[k] = result;
    char text[BUFFER_MAX + 64];
    snprintf(text, sizeof text, "%s%d %d", k ? " ; " : "", status, (int)result);
    append(text);
    for (int i = 0; i < count; ++i) {
        if (slots[i].tag == WG_SLOT_BUFFER) {
            /* What the reply left: up to the first byte it did not touch. */
            char shown[BUFFER_MAX + 1];
            size_t n = 0;
            while (n < slots[i].size && buffers[i][n] != '#' && buffers[i][n])
                ++n;
            memcpy(shown, buffers[i], n);
            shown[n] = 0;
            /* A first byte still '#' means untouched, so tests use no expected reply that begins
               with '#'. An emptied buffer begins with a zero byte and shows as []. */
            if (buffers[i][0] == '#')
                snprintf(text, sizeof text, " %d=untouched", i);
            else
                snprintf(text, sizeof text, " %d=[%s]", i, shown);
            append(text);
        } else if (slots[i].tag == WG_SLOT_NUMBER_OUT) {
            snprintf(text, sizeof text, " %d=%d", i, (int)numbers[i]);
            append(text);
        } else if (slots[i].tag == WG_SLOT_REAL_OUT) {
            snprintf(text, sizeof text, " %d=%g", i, reals[i]);
            append(text);
        }
    }
}

/* Run for an event in its window: says what it got in the conclusions;
 * F1 makes the run fail, Esc closes the window. */
static int window_event(void) {
    const int16_t* e = wg_event();
    if (e[4] == 59) exit(3);
    if (e[4] == 1) wg_close_window(wg_window());
    snprintf(out, sizeof out, "window event pending %d kind %d character %d scan %d",
             wg_event_pending(), e[0], e[3], e[4]);
    wg_conclude(out);
    /* The text has already gone out through wg_conclude, so the result itself is empty. */
    return wg_finish("") == 0 ? 0 : 1;
}

/* Exit status 2 means the start failed, and 1 that the result could not be sent. A run without
   arguments but with a window is an event for that window; any other run works through its
   arguments. */
int main(int argc, char** argv) {
    if (wg_start(argc, argv) != 0) return 2;
    if (wg_argument_count() == 0 && wg_window() != 0) return window_event();
    int first = 1;
    if (wg_argument_count() >= 1 && strncmp(wg_argument(1), "mode:", 5) == 0) {
        if (!mode(wg_argument(1) + 5)) return 0;
        first = 2;
        if (out[0]) {
            out[WG_RESULT_MAX] = 0;
            return wg_finish(out) == 0 ? 0 : 1;
        }
    }
    /* Requests are numbered from 0 whether or not a mode came first, so $0 is the first real
       request. */
    for (int n = first; n <= wg_argument_count() && n - first < REQUESTS_MAX; ++n)
        request(n - first, wg_argument(n));
    /* Cuts the reply to the longest result a guest may send, as out can hold more. */
    out[WG_RESULT_MAX] = 0;
    return wg_finish(out) == 0 ? 0 : 1;
}
