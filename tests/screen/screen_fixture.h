// Every screen test runs on the headless display.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless_backend.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"

// SetUp starts each test in colour through open_screen, which tests and derived fixtures can call
// again for monochrome; TearDown closes leftover windows before shutting the screen down.
class ScreenTest : public ::testing::Test {
  protected:
    void open_screen(bool mono) {
        headless_reset();
        use_display(&headless_backend);
        ASSERT_TRUE(init_screen(mono));
    }
    void SetUp() override { open_screen(false); }
    void TearDown() override {
        close_all_windows();
        screen_shutdown();
    }
};
