// The comment lines a knowledge-base file held, kept with the records they
// stand before (kb.comments) so that a save writes them again: as "#" lines
// in a .kbs, as tag-1 pairs (which readers skip) in a .kb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends a line, as the text shows it without its indentation ("# ...").
void comment_add(uint16_t kind, uint32_t number, uint32_t line, const std::string& text);
// The indentation a .kbs gives a comment at that place.
const char* comment_indent(uint16_t kind, uint32_t line);
// Every line of the record's comments, all its places in order, as a .kb's
// tag-1 values (the "#" and one blank after it left out).
std::vector<std::string> comment_texts(uint16_t kind, uint32_t number);
// A tag-1 value as a comment line.
std::string comment_of_text(const std::string& value);
