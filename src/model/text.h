// Text chains: every stored name and text, in chunks of 30 bytes.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t TEXT_CHUNK_BYTES = 30;

struct TextChain {
    char text[TEXT_CHUNK_BYTES];
    TextChain* next;
};

// A new chain holding the string (null reads as the empty text), or null.
TextChain* text_store(const char* text);
TextChain* text_store(const std::string& text);
// Copies at most capacity - 1 characters, always terminated; gives buffer.
char* text_read(char* buffer, size_t capacity, const TextChain* chain);
TextChain* text_copy(const TextChain* chain);
void text_release(TextChain* chain);
// The whole text, of any length.
std::string text_string(const TextChain* chain);
size_t text_length(const TextChain* chain);
// Compares a chain's text with a flat string without copying it.
bool text_equals(const TextChain* chain, const char* text);
