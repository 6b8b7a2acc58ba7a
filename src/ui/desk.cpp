#include "ui/desk.h"

constinit Desk desk;

void desk_reset() {
    desk = Desk{};
}
