// Figures of the forms: opening a form whose table holds 200 rows, scrolling
// it by a line, and the bytes a typed character costs the terminal.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/msg.h"
#include "core/resource.h"
#include "headless_desk.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "platform/terminal_backend.h"
#include "pty_terminal.h"
#include "screen/event.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"
#include "timing.h"
#include "ui/desk_start.h"
#include "ui/form.h"
#include "ui/menus.h"

namespace {

constexpr uint16_t RULE_FORM = 28;
constexpr int ROWS = 200;

// Clearing first keeps the row count at exactly ROWS, whatever the form held before. Row 0 gets an
// empty field 105 and the other rows get "and", so row 0 reads "", "object0", "attribute0", "is",
// "value 0", "0.50". Six fields in each of 200 rows make 1,200 field values.
void fill(Form* form) {
    form->values.clear();
    form->values.set(102, "1");
    for (int i = 0; i < ROWS; ++i) {
        FormRow& r = form->values.add_row(104);
        r.set(105, i ? "and" : "");
        r.set(106, "object" + std::to_string(i));
        r.set(107, "attribute" + std::to_string(i));
        r.set(108, "is");
        r.set(109, "value " + std::to_string(i));
        r.set(110, "0.50");
    }
}

// Uses the steady clock, so a change of the system time during a run cannot distort a figure. The
// result keeps its fraction of a microsecond.
template <class F> double micros(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main() {
    if (!start_headless_desk()) return 1;

    // Opening: the layout read, 200 rows of fields made, the form drawn.
    std::vector<double> opens, scrolls;
    // A new Form in each round makes every opening start from nothing. The 50 rounds give 50
    // opening times and 5,000 scrolling times.
    for (int round = 0; round < 50; ++round) {
        Form form;
        form.resource_position = RULE_FORM;
        form.editable = true;
        // Filled outside the timed part, so making the strings of 200 rows does not count as
        // opening.
        fill(&form);
        opens.push_back(micros([&] {
            open_form(&form);
            install_modify_bar(&form);
            refresh_form(&form);
            screen_flush();
        }));
        Event down{};
        down.kind = EVENT_KEY;
        down.scan = SCAN_DOWN;
        // One event record serves all 100 key presses. Each press is timed together with its
        // flush, so the cost of showing the change is part of the sample.
        for (int i = 0; i < 100; ++i)
            scrolls.push_back(micros([&] {
                deliver_event(&down);
                screen_flush();
            }));
        // The form is a local variable, so it is closed before the round ends and its storage goes
        // away.
        form_close(&form);
    }
    // Counts the lines on a separate form that is opened but not drawn. The count is copied before
    // form_close, while the form is still open.
    const int lines = [] {
        Form form;
        form.resource_position = RULE_FORM;
        fill(&form);
        open_form(&form);
        const int n = form.lines;
        form_close(&form);
        return n;
    }();
    // The headless display is shut down before use_display puts the terminal in its place.
    screen_shutdown();

    // Typing in a field, on the terminal.
    PtyTerminal pty;
    if (!pty_open(&pty)) return 1;
    // Reading starts before the screen opens: a pseudo-terminal buffers only a limited amount, and
    // a writer blocks once nobody takes the output.
    pty_start_reading(&pty);
    use_display(&terminal_backend);
    if (!screen_open(true) || !init_screen(false)) return 1;
    Form form;
    form.resource_position = RULE_FORM;
    form.editable = true;
    fill(&form);
    open_form(&form);
    install_modify_bar(&form);
    refresh_form(&form);
    screen_flush();
    // Lets the bytes of the first full drawing arrive, so they are not charged to the first typed
    // character.
    pty_wait_quiet(&pty, 100);
    long most = 0;
    for (int i = 0; i < 20; ++i) {
        const long before = pty.bytes;
        Event key{};
        key.kind = EVENT_KEY;
        key.character = int16_t('a' + i % 26);
        key.scan = 30;
        deliver_event(&key);
        screen_flush();
        pty_wait_quiet(&pty, 30);
        // Keeps the largest count, not the median, because the limit of 64 bytes applies to each
        // of the 20 characters, 'a' to 't'.
        most = std::max(most, long(pty.bytes - before));
    }
    form_close(&form);
    screen_shutdown();
    pty_stop_reading(&pty);

    // The samples are in microseconds: a median of 1500 becomes 1.5 ms.
    const double open_ms = median(opens) / 1000, scroll_ms = median(scrolls) / 1000;
    printf("rule form with %d premise rows (%d lines):\n", ROWS, lines);
    printf("  opened and drawn:     %7.3f ms median of %zu (target < 2)\n", open_ms, opens.size());
    printf("  scrolled by a line:   %7.3f ms median of %zu (target < 0.5)\n", scroll_ms,
           scrolls.size());
    printf("  a character typed:    %7ld bytes to the terminal, most of 20 (target <= 64)\n", most);
    return open_ms < 2 && scroll_ms < 0.5 && most <= 64 ? 0 : 1;
}
