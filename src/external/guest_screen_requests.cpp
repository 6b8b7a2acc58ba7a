// The control requests that draw on the screen (94 and 95): what does not
// lie on the screen is not drawn, whatever the guest passes.
#include <algorithm>

#include "external/guest_requests_screen.h"
#include "screen/frame.h"
#include "screen/video.h"

namespace {

bool on_screen(int32_t row, int32_t col) {
    return row >= 1 && row <= SCREEN_ROWS && col >= 1 && col <= SCREEN_COLS;
}

// 94: the text from (row, column) on, as far as the row goes.
uint16_t write_on_screen(GuestCall* call) {
    const int32_t row = call_number(call, 0), col = call_number(call, 1);
    if (!on_screen(row, col)) return GUEST_FAILED;
    mouse_hide();
    write_text(row, col, call_number(call, 2) & 0x7F, call_text(call, 3).c_str());
    mouse_show();
    return GUEST_OK;
}

// 95: a box of a border style (0, or a number outside the styles, draws
// none), cut at the screen's edges.
uint16_t draw_guest_box(GuestCall* call) {
    const int32_t top = call_number(call, 0), left = call_number(call, 1);
    if (!on_screen(top, left)) return GUEST_FAILED;
    const int32_t height = std::min(call_number(call, 2), SCREEN_ROWS + 1 - top);
    const int32_t width = std::min(call_number(call, 3), SCREEN_COLS + 1 - left);
    if (height < 2 || width < 2) return GUEST_FAILED;
    int32_t style = call_number(call, 6);
    if (style < 0 || style >= BORDER_STYLES) style = 0;
    mouse_hide();
    draw_box(top, left, height, width, call_number(call, 4) & 0x7F, call_number(call, 5) & 0x7F,
             style);
    mouse_show();
    return GUEST_OK;
}

const GuestRequestRow ROWS[] = {
    {94, "NNNT", write_on_screen},
    {95, "NNNNNNN", draw_guest_box},
};

} // namespace

const GuestRequestTable guest_screen_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
