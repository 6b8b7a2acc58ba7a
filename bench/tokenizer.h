// The floor that loading a knowledge-base file is measured against: a plain
// loop that reads the file whole, splits it into fields at the separator it
// detects as the reader does, parses each tag as an integer and touches each
// value field once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TokenizerFigures {
    size_t pairs = 0;
    uint64_t checksum = 0; // of the tags and the values' first bytes, so nothing is left out
};

// False when the file cannot be read or has no separator.
bool bare_tokenize(const std::string& path, TokenizerFigures* figures);
