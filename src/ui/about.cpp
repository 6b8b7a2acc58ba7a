/*
 * Shows the about box and returns without waiting; its handler removes the window when an event
 * reaches it. The address of desk.about_box is both the window's key and the handler's context, so
 * the same pointer finds the box to close it and to refuse a second one.
 */
#include "ui/about.h"

#include "core/msg.h"
#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"

namespace {

constexpr WindowGeometry ABOUT_GEOMETRY = {16, 8, 40, 12, 4, 0, 0};
constexpr int CREDIT_ROWS[] = {10, 12, 14, 17};
constexpr int CREDIT_MESSAGES[] = {Msg::about_title, Msg::about_subtitle, Msg::about_version,
                                   Msg::press_any_key};

void about_handler(Event*, void* context) {
    remove_window_of(find_window(context));
}

} // namespace

void show_about_box() {
    // One about box at a time.
    if (find_window(&desk.about_box)) return;
    WindowGeometry g = ABOUT_GEOMETRY;
    g.inside_attr = g.frame_attr = scheme.about_attr;
    if (!create_window(about_handler, &g, &desk.about_box, nullptr, WINDOW_PLAIN)) return;
    // The two arrays are read in step by the length of CREDIT_ROWS, so a row added there needs its
    // message at the same index.
    for (size_t i = 0; i < std::size(CREDIT_ROWS); ++i) {
        const std::string text = CREDIT_MESSAGES[i] == Msg::about_version
                                     ? msg(Msg::about_version, WYNDRELL_VERSION)
                                     : msg(CREDIT_MESSAGES[i]);
        write_centred(CREDIT_ROWS[i], 17, 54, scheme.about_attr, text.c_str());
    }
}
