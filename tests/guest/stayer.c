/* The test guest that stays running. Each call's result is the number of
 * calls this process has served, its process number and its arguments:
 * "N PID ARGS...". A first argument "exit" ends the process within the
 * call, "last" makes this result the last, "nested:ATTRIBUTE" first asks
 * for the attribute's value with pursuit (whose formula may call this
 * program again) and adds the answer. */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "wyndrell_guest.h"

static int calls;

static int serve(char* result) {
    ++calls;
    const char* first = wg_argument_count() >= 1 ? wg_argument(1) : "";
    if (strcmp(first, "exit") == 0) exit(3);
    char nested[128] = "";
    if (strncmp(first, "nested:", 7) == 0) {
        char value[64] = "";
        double certainty = 0;
        const wg_slot slots[] = {wg_text(first + 7), wg_buffer(value, sizeof value),
                                 wg_number(sizeof value), wg_real_out(&certainty),
                                 wg_number(1), wg_number(1)};
        const int status = wg_request(WG_VALUE, slots, 6, NULL);
        snprintf(nested, sizeof nested, " [%d %s]", status, value);
    }
    int n = snprintf(result, WG_RESULT_MAX + 1, "%d %ld", calls, (long)getpid());
    for (int i = 1; i <= wg_argument_count() && n < WG_RESULT_MAX; ++i)
        n += snprintf(result + n, (size_t)(WG_RESULT_MAX + 1 - n), " %s", wg_argument(i));
    if (n < WG_RESULT_MAX) snprintf(result + n, (size_t)(WG_RESULT_MAX + 1 - n), "%s", nested);
    return strcmp(first, "last") == 0;
}

int main(int argc, char** argv) {
    return wg_serve(argc, argv, serve) == 0 ? 0 : 1;
}
