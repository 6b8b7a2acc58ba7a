// The desk on the headless display, with a knowledge base open: keys and
// clicks are scripted, the loops end when the script runs out.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/display.h"

class DeskTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Opens a knowledge base as the command line would.
    void open_kb(const std::string& path);
    // Runs the loop over what was scripted, as the main loop would.
    void run();
    static void key(int scan, int character = 0, int modifier = 0);
    static void ctrl(char letter);
    static void alt(char letter);
    static void type(const std::string& text);
    static void click(int row, int col);
    std::string row(int r) const;
    void dump() const;
};
