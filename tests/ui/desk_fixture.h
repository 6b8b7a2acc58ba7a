// The desk on the headless display: keys and clicks are scripted, and when
// the script runs out the screen is kept as a snapshot and whatever is open
// ends (a confirmation is sent Quit's request, anything else gets Esc).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/golden.h"
#include "platform/services.h"
#include "ui/desk_start.h"

class DeskTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Opens a knowledge base as the command line would.
    static void open_kb(const std::string& path);
    static std::string sample(const std::string& name);
    // Runs the main loop over what was scripted.
    static void run();
    static void key(int scan, int character = 0, int modifier = 0);
    static void ctrl(char letter);
    static void alt(char letter);
    static void alt_alone();
    static void type(const std::string& text);
    static void press(int row, int col);
    static void release(int row, int col);
    static void held(int row, int col);
    static std::string row(int r);
    // The text of a row from the column, as the screen shows it now.
    static std::string text_at(int r, int col, int length);
    static uint8_t attr(int r, int col);
    static ScreenShot screen();
    // What the screen showed each time the script ran out, in order.
    static std::vector<ScreenShot> snapshots;
    // Called each time the script runs out, before the snapshot; true when
    // it scripted what comes next (then nothing is ended).
    static bool (*on_idle)();
    // The desk's services with the reports, as the program has them; a
    // fixture adds parts (external/screen_services.h) and calls wire().
    static ScreenTables tables;
    static Services record;
    static void wire();
    // A command row that counts its runs, in place of number n.
    static void record_command(int number);
    static int runs(int number);
    static void dump(const ScreenShot& shot);
    // A scratch copy of the text, as a report would be.
    static std::string scratch_text(const std::string& name, const std::string& text);
};

// Scan codes of the keys the tests press.
enum : int {
    K_ESC = 1,
    K_ENTER = 28,
    K_F1 = 59,
    K_F2 = 60,
    K_F3 = 61,
    K_F10 = 68,
    K_HOME = 71,
    K_UP = 72,
    K_PGUP = 73,
    K_LEFT = 75,
    K_RIGHT = 77,
    K_END = 79,
    K_DOWN = 80,
    K_PGDN = 81,
    K_CTRL_PGDN = 118,
    K_CTRL_PGUP = 132,
};
