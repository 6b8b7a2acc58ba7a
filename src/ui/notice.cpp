#include "platform/clock.h"
#include "screen/scheme.h"
#include "screen/text.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"

namespace {

constexpr WindowGeometry NOTICE_GEOMETRY = {20, 8, 40, 5, 3, 0, 0};
// A notice stays at least this long, so that it can be read even when the
// next step closes it at once.
constexpr uint32_t NOTICE_TICKS = 5;

} // namespace

int show_notice_text(const std::string& text) {
    WindowGeometry g = NOTICE_GEOMETRY;
    g.inside_attr = scheme.notice_attr;
    g.frame_attr = scheme.notice_frame_attr;
    // The desk's notice flag marks its window, so that closing it never
    // takes another window away.
    if (!create_window(nullptr, &g, &desk.notice_up, nullptr, WINDOW_PLAIN)) return 0;
    desk.notice_up = true;
    wrap_text(scheme.notice_attr, text.c_str(), 40, true);
    screen_flush();
    desk.notice_shown_at = read_ticks();
    return 1;
}

// Only the notice itself is taken away, wherever it lies.
void close_notice() {
    if (!desk.notice_up) return;
    desk.notice_up = false;
    const uint32_t shown = read_ticks() - desk.notice_shown_at;
    if (shown < NOTICE_TICKS) wait_ticks(NOTICE_TICKS - shown);
    remove_window_of(find_window(&desk.notice_up));
}
