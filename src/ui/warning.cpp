#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/text.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/modal.h"

namespace {

constexpr WindowGeometry MESSAGE_PART = {15, 5, 50, 8, 3, 0, 0};
constexpr WindowGeometry KEY_PART = {15, 13, 50, 3, 3, 0, 0};

// Both parts share it; the key part, made last, is the one found first.
struct WarningState {
    bool done;
};

// Keys the menu layer takes (Alt, the accelerators, F10, clicks on the bar)
// never arrive here.
void warning_handler(Event* event, void* context) {
    if (event->kind != EVENT_KEY && event->kind != EVENT_PRESS) return;
    auto* state = static_cast<WarningState*>(context);
    state->done = true;
    end_event_loop();
}

} // namespace

void show_warning_text(const std::string& text) {
    WarningState state{false};
    WindowGeometry g = MESSAGE_PART;
    g.inside_attr = scheme.warning_attr;
    g.frame_attr = scheme.warning_frame_attr;
    if (!create_window(warning_handler, &g, &state, "Warning", WINDOW_PLAIN)) return;
    // A box that cannot be built whole takes away only its own part.
    ModalScope modal;
    modal.own_window(&state);
    wrap_text(scheme.warning_attr, text.c_str(), 50, true);
    WindowGeometry k = KEY_PART;
    k.inside_attr = scheme.warning_attr;
    k.frame_attr = scheme.warning_frame_attr;
    if (!create_window(warning_handler, &k, &state, nullptr, WINDOW_PLAIN)) return;
    modal.own_window(&state);
    write_centred(14, 16, 63, scheme.warning_key_attr, "F1-OK");
    modal.run(&state.done);
}
