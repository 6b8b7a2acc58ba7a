// Guest windows: windows that a guest opens (window kind 3), each with a
// record that outlives the run that opened it: the owner program's name,
// the private memory the owner keeps between runs, and the last event. An
// event in the window runs the owner again for it.
#pragma once

#include <cstdint>

#include "engine/guest_requests.h"

// The most private memory a window may have.
constexpr uint32_t GUEST_MEMORY_MAX = 1u << 20;
// A guest window's border style.
constexpr int GUEST_WINDOW_STYLE = 4;

// Requests 114 and 115 (open and close), and the two that read and write
// a window's private memory.
extern const GuestRequestTable guest_window_requests;

// The open guest window the program owns (newest first), for a run that
// names none; its event pending is cleared.
bool guest_window_for(const std::string& program, GuestWindowView* view);
// How many guest windows are open.
int guest_window_count();
