// A display that draws nowhere: tests script its input and read back what
// was flushed, as text and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display.h"

extern const DisplayBackend headless_backend;

// Forgets the script and what was shown; colour and mouse are on again.
void headless_reset();
void headless_set_colour(bool colour);
void headless_set_mouse(bool present);
// Called instead of waiting when the script has run out (a test ends its
// loops there); null: waits as a terminal would.
void headless_set_idle(void (*idle)());
// Input, taken in the order given: a key, each byte of a text as typed, a
// mouse event of a kind (2, 4, 5) at a 1-based cell, a typed character that
// code page 437 lacks, a resize.
void headless_push_key(KeyInput key);
void headless_type(const std::string& text);
void headless_push_mouse(int kind, int row, int col);
void headless_push_unmappable();
void headless_push_resize();
bool headless_script_empty();
void headless_clear_script();

// What the last flush showed.
std::string headless_row_text(int row); // 80 bytes of code page 437
uint8_t headless_attr(int row, int col);
uint8_t headless_char(int row, int col);
int headless_cursor_row();
int headless_cursor_col();
int headless_cursor_visibility();
int headless_bell_count();
int headless_flush_count();
int headless_wait_count();
bool headless_monochrome();
bool headless_started();
