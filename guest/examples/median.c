/* A function guest that stays running: the median of the arguments that
 * are numbers. Wyndrell starts it at the first call and sends it every
 * later call on the same channel, so a rule that fires a thousand times
 * starts one process. With no number among the arguments the result is
 * empty, which the rule reads as unknown. */
#include <stdio.h>
#include <stdlib.h>

#include "wyndrell_guest.h"

static int ascending(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static int median(char* result) {
    double numbers[WG_ARGS_MAX];
    int count = 0;
    for (int n = 1; n <= wg_argument_count(); ++n) {
        char* end = NULL;
        const double x = strtod(wg_argument(n), &end);
        if (end != wg_argument(n) && *end == '\0') numbers[count++] = x;
    }
    if (count > 0) {
        qsort(numbers, (size_t)count, sizeof numbers[0], ascending);
        const double middle = count % 2 ? numbers[count / 2]
                                        : (numbers[count / 2 - 1] + numbers[count / 2]) / 2;
        snprintf(result, WG_RESULT_MAX + 1, "%g", middle);
    }
    return 0; /* go on serving */
}

int main(int argc, char** argv) {
    if (wg_serve(argc, argv, median) != 0) {
        fprintf(stderr, "median: run me from Wyndrell\n");
        return 2;
    }
    return 0;
}
