// The text window: one long field text edited in a window of its own.
#pragma once

#include <string>

// Edits *text under the title; true when the user accepted (Tab, Enter, the
// close box), and *text then holds the new text; false when cancelled (Esc,
// Quit), *text unchanged.
bool text_window(std::string* text, const std::string& title);
