// Code page 437, the program's character set, and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How the PC showed each of the 256 codes (1 is a smiling face, 24 an arrow).
char32_t cp437_to_unicode(uint8_t code);
// The code page 437 code of a Unicode character, or -1 when it has none.
// Control characters map to themselves.
int unicode_to_cp437(char32_t ch);
// UTF-8 of what the PC showed for `code`, written to `out` (at least 5 bytes,
// NUL-terminated); returns the byte count.
int cp437_utf8(uint8_t code, char* out);
// Text for other programs: every byte as the PC showed it, except tab and the
// line ends, which stay as they are.
std::string cp437_text_to_utf8(std::string_view text);
// Text from a UTF-8 source; characters code page 437 lacks become '?'.
// Returns false (and leaves `out` empty) when `text` is not valid UTF-8.
bool utf8_text_to_cp437(std::string_view text, std::string& out);
