// The process-wide state of the desk: the event loop, the menus and the
// dialogs, in one record so that one look shows all of it.
#pragma once

#include <cstdint>

#include "platform/pace.h"
#include "ui/dialogs.h"
#include "ui/viewer_state.h"

constexpr int MENU_COUNT = 7;
constexpr int MENU_ITEMS_MAX = 25;
constexpr int NO_COMMAND = -1;

struct Form;
struct OpenQuestion;

struct Desk {
    bool loop_end = false;            // the innermost loop returns and clears it
    int pending_command = NO_COMMAND; // queued by queue_command; NO_COMMAND when none
    bool menu_lock = false;           // chosen items and accelerators do nothing
    int command_depth = 0;            // negative while a menu command runs
    bool auto_open = false;           // Left or Right ended a pull-down: open the next at once
    bool viewers_printable = false;
    bool page_setup_busy = false;
    bool quit_guard = false; // the offer to save, or Quit's question about a form, is running
    bool notice_up = false;
    int working_phase = 0; // which "Working" text comes next (0 to 3)
    bool working_shown = false;
    // Bit 0 of each byte: the item is enabled (as far as the state goes; an
    // item whose work is not there yet stays disabled whatever its bit).
    uint8_t menu_item_flags[MENU_COUNT][MENU_ITEMS_MAX] = {};
    int loop_depth = 0;      // event loops running, nested
    int confirm_lock = 0;    // "stop saving?" or "go on after Esc?" up: no menus
    int save_offer_up = 0;   // an offer to save is up: Quit waits for its answer
    bool tools_open = false; // the Tools selection is open
    bool in_menu = false;    // the menu interaction runs
    bool hint_shown = false; // the first-run hint is on the bottom row
    // What the dialogs keep between one call and the next.
    Form* current_form = nullptr;             // the form whose dialog runs (the innermost)
    OpenQuestion* open_question = nullptr;    // the question asked (the innermost)
    uint32_t notice_shown_at = 0;             // in ticks: a notice stays up long enough to read
    char about_box = 0;                       // its address marks the about box's window
    Pace keep_going_pace{KEEP_GOING_LOOK_US}; // of the Esc checks of long work
    bool conclusions_failure_told = false;    // once for each conclusions file
    Viewer viewers[SLOT_COUNT];               // the text viewers, by slot
    PageSetup page_setup;                     // print settings for the whole run
};

extern Desk desk;

// Back to the state before start-up (tests start each case from it).
void desk_reset();
