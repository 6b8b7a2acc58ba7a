// Fixed-size element pools. Every long-lived record of the program is carved
// from one of the sixteen process-wide pools; resetting them all throws away
// a whole knowledge base at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One block of a pool; the pool's handle is its first block. Only the first
// block's free list, in_use, fresh_block, tail_block and extent fields are
// used. A pool's later blocks are carved in turn out of extents, each twice
// the blocks of the one before up to POOL_EXTENT_MAX bytes, so that its
// elements lie together in memory and a walk over them in order reads on
// without jumping between blocks of other pools.
struct PoolBlock {
    char* data;            // first element of this block
    void* free_list;       // most recently returned element
    char* next_fresh;      // next never-used element of this block, null when used up
    char* last;            // last element of this block
    uint32_t element_size; // bytes per element, rounded up for alignment
    uint32_t per_block;
    uint32_t in_use; // elements handed out (32 bits: large bases exceed 65,535)
    PoolBlock* next_block;
    PoolBlock* fresh_block; // first block that may still hold never-used elements
    PoolBlock* tail_block;  // last block of the chain
    bool owns_data;         // its data starts an extent, given back with the block
    uint32_t extent_blocks; // blocks in the newest extent
    char* extent_next;      // the next block's data in the newest extent
    char* extent_end;
};
constexpr size_t POOL_EXTENT_MAX = size_t(1) << 21;
using Pool = PoolBlock;

// The sixteen pools, in the order pools_reset takes them.
enum PoolId {
    POOL_LIST_HEADERS,
    POOL_LIST_NODES,
    POOL_LIST_NUMBERS,
    POOL_RULES,
    POOL_CLAUSES,
    POOL_VALUES,
    POOL_OBJECTS,
    POOL_ATTRIBUTES,
    POOL_WORDS,
    POOL_GOALS,
    POOL_EXPRESSIONS,
    POOL_TEXT_CHUNKS,
    POOL_ATTRIBUTE_EXTRAS,
    POOL_WORD_EXTRAS,
    POOL_FORM_FIELDS,
    POOL_WINDOWS,
    POOL_WCMD_BLOCKS,
    POOL_GUEST_BLOCKS,
    POOL_COUNT
};
// The pools before this one hold the knowledge base; from it on they hold
// what lives as long as the screen (form fields, windows, guest blocks).
constexpr int POOL_SCREEN_FIRST = POOL_FORM_FIELDS;

// The process-wide pool handles, null until their owner creates them.
extern Pool* pools[POOL_COUNT];
// Their names as the storage report shows them ("list storage", ...).
extern const char* const POOL_NAMES[POOL_COUNT];
// How many elements each block of a pool holds.
extern const uint32_t POOL_PER_BLOCK[POOL_COUNT];

// A fresh block of the C++ heap; a refused request takes memory_panic.
void* block_alloc(size_t bytes);
// count * size bytes; null when the product does not fit a size_t.
void* block_alloc_n(size_t count, size_t size);
void block_free(void* address);

Pool* pool_create(uint32_t per_block, uint32_t element_size);
// Creates pool `id` with its own per-block count unless it exists.
// Every list node and text chunk passes through here, so the common case
// stays inline.
Pool* pool_create_for(PoolId id, uint32_t element_size);
inline Pool* pool_ensure(PoolId id, uint32_t element_size) {
    return pools[id] ? pools[id] : pool_create_for(id, element_size);
}
void* pool_alloc(Pool* pool);
void pool_free(void* element, Pool* pool);
// Gives every block back; reports the pool's dimensions when asked.
void pool_destroy(Pool* pool, uint32_t* element_size = nullptr, uint32_t* per_block = nullptr);
// Destroys and re-creates every existing pool of the knowledge base with its
// own dimensions; the screen's pools are left alone, so no window, frame or
// form outlives its record when a knowledge base is thrown away.
void pools_reset();
uint32_t pool_in_use(const Pool* pool);
uint32_t pool_block_count(const Pool* pool);

// The reserve that keeps memory for the panic path's warning.
bool take_panic_reserve();
void free_panic_area();

// Called when memory is refused. The screen's services give an operation
// that warns, offers to save and shuts down; with none the panic writes
// the text "memory is used up" to standard error and exits with status 1. It never returns.
[[noreturn]] void memory_panic();
struct MemoryPanic {
    void (*panic)(void* context) = nullptr; // null: the message on standard error
};
// Takes the panic reserve, looks the panic's text up in advance once the
// catalogue is known, and makes every refused allocation of the standard
// library (operator new) take memory_panic, with whatever the services
// record in force then gives. Start-up calls it first thing and again once the
// catalogue is found.
void memory_panic_prepare();

// Appends the four memory lines of the status report to the stream.
int memory_status_lines(FILE* stream);
