/* A function guest: the mean of the arguments that are numbers. A rule
 * calls it as average(<basket|first price>, <basket|second price>); with
 * no number among the arguments the result is empty, which the rule reads
 * as unknown. */
#include <stdio.h>
#include <stdlib.h>

#include "wyndrell_guest.h"

int main(int argc, char** argv) {
    if (wg_start(argc, argv) != 0) {
        fprintf(stderr, "average: run me from Wyndrell\n");
        return 2;
    }
    double sum = 0;
    int numbers = 0;
    for (int n = 1; n <= wg_argument_count(); ++n) {
        char* end = NULL;
        const double x = strtod(wg_argument(n), &end);
        if (end != wg_argument(n) && *end == '\0') {
            sum += x;
            ++numbers;
        }
    }
    char result[64] = "";
    if (numbers > 0) snprintf(result, sizeof result, "%g", sum / numbers);
    return wg_finish(result) == 0 ? 0 : 1;
}
