// Text in the top window, at the window text cursor (the frame stack's text_row, text_col).
#pragma once

// At most 5 lines of at most width - 3 characters, each ending before the
// last break character (blank, "(", ")", ",", ".", ":") within its limit;
// centred on column (width - 2) / 2 + text_col when `centre`.
void wrap_text(int attr, const char* text, int width, bool centre);
// One line less its first `skip` characters (two blanks when skip reaches
// the end), at most `length` characters.
void write_line(int attr, const char* text, int length, int skip);
