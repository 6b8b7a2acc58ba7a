/* A guest window: the first run opens a window that counts the keys typed
 * in it; every key typed there runs this program again, with the window's
 * record and the event, and the count kept in the window's private memory.
 * Esc closes the window. */
#include <stdio.h>
#include <string.h>

#include "wyndrell_guest.h"

enum { TOP = 8, LEFT = 25, BOTTOM = 13, RIGHT = 55 };
enum { EVENT_KEY = 1, SCAN_ESC = 1 };
/* Yellow on blue, as the program draws its forms and guest windows. */
#define ATTRIBUTE 0x1E

static void draw(int32_t count) {
    char line[40];
    snprintf(line, sizeof line, " Keys typed: %-10d ", (int)count);
    wg_write_text(TOP + 1, LEFT + 2, ATTRIBUTE, line);
    wg_write_text(TOP + 3, LEFT + 2, ATTRIBUTE, " Esc closes the window ");
}

int main(int argc, char** argv) {
    if (wg_start(argc, argv) != 0) {
        fprintf(stderr, "tally: run me from Wyndrell\n");
        return 2;
    }
    uint32_t window = wg_window();
    int32_t count = 0;
    if (window == 0) {
        if (wg_open_window(TOP, LEFT, BOTTOM, RIGHT, " Tally ", sizeof count, &window) != WG_OK)
            return wg_finish("") == 0 ? 0 : 1;
        wg_write_memory(window, 0, &count, sizeof count);
    } else {
        wg_read_memory(window, 0, &count, sizeof count);
        const int16_t* event = wg_event();
        if (wg_event_pending() && event[0] == EVENT_KEY && event[4] == SCAN_ESC) {
            wg_close_window(window);
            char result[16];
            snprintf(result, sizeof result, "%d", (int)count);
            return wg_finish(result) == 0 ? 0 : 1;
        }
        if (wg_event_pending() && event[0] == EVENT_KEY) {
            ++count;
            wg_write_memory(window, 0, &count, sizeof count);
        }
    }
    draw(count);
    return wg_finish("") == 0 ? 0 : 1;
}
