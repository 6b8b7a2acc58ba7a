// The actions a conclusion clause can take once it stored a value: show a
// picture (SHOW), show a text file (TEXT), run a program (RUN).
#pragma once

#include <cstdint>
#include <string>

// Performs the action of relation SHOW, TEXT or RUN with the text of the
// clause's first candidate; failures are written to the conclusions window.
void perform_action(uint16_t relation, const std::string& text);
