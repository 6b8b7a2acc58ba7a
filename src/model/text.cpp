/*
 * Keeps strings as linked chains of fixed-size chunks taken from one pool, and reads, compares,
 * copies and frees them. A chunk with fewer than TEXT_CHUNK_BYTES characters ends in a zero and
 * closes the text, while a full chunk has no terminator, so the functions that scan a chunk bound
 * the scan by its size. A null chain reads as the empty text.
 */
#include "model/text.h"

#include <cstring>

#include "core/pool.h"

namespace {

TextChain* take_chunk() {
    return static_cast<TextChain*>(pool_alloc(pool_ensure(POOL_TEXT_CHUNKS, sizeof(TextChain))));
}

TextChain* store(const char* text, size_t len) {
    TextChain* first = take_chunk();
    if (!first) return nullptr;
    TextChain* chunk = first;
    for (size_t done = 0;;) {
        // With 65 characters the chunks take 30, 30 and 5. Exactly 30 fill one chunk with no
        // terminator, and an empty text still takes one chunk, holding just the zero.
        const size_t n = len - done < TEXT_CHUNK_BYTES ? len - done : TEXT_CHUNK_BYTES;
        std::memcpy(chunk->text, text + done, n);
        if (n < TEXT_CHUNK_BYTES) chunk->text[n] = 0;
        done += n;
        chunk->next = nullptr;
        if (done >= len) break;
        TextChain* next = take_chunk();
        if (!next) return nullptr;
        chunk->next = next;
        chunk = next;
    }
    return first;
}

} // namespace

TextChain* text_store(const char* text) {
    return store(text ? text : "", text ? std::strlen(text) : 0);
}

TextChain* text_store(const std::string& text) {
    return store(text.data(), text.size());
}

char* text_read(char* buffer, size_t capacity, const TextChain* chain) {
    if (!buffer || capacity == 0) return buffer;
    size_t len = 0;
    for (const TextChain* c = chain; c; c = c->next) {
        for (size_t i = 0; i < TEXT_CHUNK_BYTES; ++i) {
            // Room for the terminator is checked before each write: with capacity 5, "abcdefg"
            // gives "abcd" and the zero lands in the last byte.
            if (!c->text[i] || len == capacity - 1) {
                buffer[len] = 0;
                return buffer;
            }
            buffer[len++] = c->text[i];
        }
    }
    // Reached when the chain runs out without a zero, as after a text of exactly 30 characters, or
    // when the chain is null.
    buffer[len] = 0;
    return buffer;
}

size_t text_length(const TextChain* chain) {
    size_t len = 0;
    for (const TextChain* c = chain; c; c = c->next) {
        const size_t n = strnlen(c->text, TEXT_CHUNK_BYTES);
        len += n;
        if (n < TEXT_CHUNK_BYTES) break;
    }
    return len;
}

std::string text_string(const TextChain* chain) {
    std::string s;
    for (const TextChain* c = chain; c; c = c->next) {
        const size_t n = strnlen(c->text, TEXT_CHUNK_BYTES);
        s.append(c->text, n);
        if (n < TEXT_CHUNK_BYTES) break;
    }
    return s;
}

bool text_equals(const TextChain* chain, const char* text) {
    if (!text) text = "";
    for (const TextChain* c = chain; c; c = c->next) {
        const size_t n = strnlen(c->text, TEXT_CHUNK_BYTES);
        // If the flat string is shorter, its terminator differs from the chunk's character and the
        // comparison fails here, so `text` never moves past its end.
        if (std::strncmp(c->text, text, n) != 0) return false;
        text += n;
        if (n < TEXT_CHUNK_BYTES) break;
    }
    // The chain may be only a prefix: "abc" against "abcd" passes the loop and is rejected by the
    // remaining "d".
    return *text == 0;
}

TextChain* text_copy(const TextChain* chain) {
    if (!chain) return nullptr;
    TextChain* first = nullptr;
    // `link` points at the field that must receive the next chunk, so the first chunk needs no
    // special case.
    TextChain** link = &first;
    for (const TextChain* c = chain; c; c = c->next) {
        TextChain* copy = take_chunk();
        if (!copy) return nullptr;
        std::memcpy(copy->text, c->text, TEXT_CHUNK_BYTES);
        copy->next = nullptr;
        *link = copy;
        link = &copy->next;
        if (strnlen(c->text, TEXT_CHUNK_BYTES) < TEXT_CHUNK_BYTES) break;
    }
    return first;
}

void text_release(TextChain* chain) {
    while (chain) {
        // The link is read before the chunk goes back to the pool, since its contents can't be
        // relied on afterwards.
        TextChain* next = chain->next;
        pool_free(chain, pools[POOL_TEXT_CHUNKS]);
        chain = next;
    }
}
