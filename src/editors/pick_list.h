// The pick list: a "Select" window that offers texts for a field.
#pragma once

#include <string>
#include <vector>

// True with *chosen when the user chose a text (Enter, or a click on the
// highlighted one); false when the list was cancelled (Esc, the corner,
// Quit).
bool pick_list(const std::vector<std::string>& texts, std::string* chosen);
