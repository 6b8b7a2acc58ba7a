/*
 * Holds the one shared desk record; a reset assigns a default-built one.
 */
#include "ui/desk.h"

Desk desk;

void desk_reset() {
    desk = Desk{};
}
