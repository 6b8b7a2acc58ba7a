#include "core/pool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/line_file.h"
#include "core/msg.h"
#include "platform/cleanup.h"
#include "platform/memory.h"
#include "platform/services.h"

Pool* pools[POOL_COUNT] = {};

const char* const POOL_NAMES[POOL_COUNT] = {
    "list storage",
    "node storage",
    "double storage",
    "rule storage",
    "clause storage",
    "value storage",
    "object storage",
    "attribute storage",
    "word storage",
    "goal storage",
    "expression storage",
    "string storage",
    "attribute extras storage",
    "word extras storage",
    "field storage",
    "window storage",
    "wcmd storage",
    "guest block storage",
};

const uint32_t POOL_PER_BLOCK[POOL_COUNT] = {1000, 1000, 100, 50,  100, 100, 100, 100, 200,
                                             50,   100,  300, 100, 100, 100, 10,  3,   2};

namespace {

constexpr size_t PANIC_RESERVE_BYTES = 3000;
// The reserve, and the text "memory is used up" looked up while memory is still to be had.
struct PanicState {
    void* reserve = nullptr;
    char text[512] = {};
    bool panicking = false;
};
PanicState panic;

// Elements hold pointers and doubles; the free list link needs a pointer.
// They are placed `step` bytes apart (a pointer's alignment or more).
uint32_t aligned_size(uint32_t size, uint32_t step) {
    if (size < sizeof(void*)) size = sizeof(void*);
    return (size + step - 1) / step * step;
}

// Records that inference reads are placed on 16-byte steps, so that each
// lies within as few cache lines as it can: on pointer steps, backward
// chaining takes a quarter longer. Objects and names are read far less
// often, and pack on pointer steps.
constexpr uint32_t STEP = alignof(std::max_align_t);
constexpr uint32_t PACKED = alignof(void*);
const uint32_t POOL_STEP[POOL_COUNT] = {STEP,   STEP, STEP, PACKED, PACKED, STEP,
                                        PACKED, STEP, STEP, STEP,   STEP,   PACKED,
                                        STEP,   STEP, STEP, STEP,   STEP,   STEP};

// A block's elements start on a cache line, so that a record of 64 bytes
// takes one line and a record of 128 two, never one more.
constexpr size_t CACHE_LINE = 64;

size_t block_bytes(uint32_t per_block, uint32_t element_size) {
    size_t bytes;
    if (__builtin_mul_overflow(size_t(per_block), size_t(element_size), &bytes) ||
        bytes > SIZE_MAX - CACHE_LINE)
        memory_panic();
    return (bytes + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
}

PoolBlock* block_record(char* data, bool owns_data, uint32_t per_block, uint32_t element_size) {
    PoolBlock* b = static_cast<PoolBlock*>(block_alloc(sizeof(PoolBlock)));
    b->data = data;
    b->free_list = nullptr;
    b->next_fresh = b->data;
    b->last = b->data + size_t(per_block - 1) * element_size;
    b->element_size = element_size;
    b->per_block = per_block;
    b->in_use = 0;
    b->next_block = nullptr;
    b->fresh_block = b;
    b->tail_block = b;
    b->owns_data = owns_data;
    b->extent_blocks = 1;
    b->extent_next = b->extent_end = nullptr;
    return b;
}

// A pool's first block, which is an extent of its own.
PoolBlock* new_block(uint32_t per_block, uint32_t element_size) {
    const size_t bytes = block_bytes(per_block, element_size);
    char* data = static_cast<char*>(std::aligned_alloc(CACHE_LINE, bytes));
    if (!data) memory_panic();
    return block_record(data, true, per_block, element_size);
}

// The pool's next block, from its newest extent or from a new one. When the
// larger extent is refused, a block alone is asked for before the panic.
PoolBlock* next_block(Pool* pool) {
    const size_t bytes = block_bytes(pool->per_block, pool->element_size);
    bool owns = false;
    if (pool->extent_next == pool->extent_end) {
        size_t blocks = size_t(pool->extent_blocks) * 2;
        const size_t most = POOL_EXTENT_MAX / bytes > 0 ? POOL_EXTENT_MAX / bytes : 1;
        if (blocks > most) blocks = most;
        char* raw = static_cast<char*>(std::aligned_alloc(CACHE_LINE, blocks * bytes));
        if (!raw) {
            blocks = 1;
            raw = static_cast<char*>(std::aligned_alloc(CACHE_LINE, bytes));
        }
        if (!raw) memory_panic();
        pool->extent_blocks = uint32_t(blocks);
        pool->extent_next = raw;
        pool->extent_end = raw + blocks * bytes;
        owns = true;
    }
    char* data = pool->extent_next;
    pool->extent_next += bytes;
    return block_record(data, owns, pool->per_block, pool->element_size);
}

} // namespace

void* block_alloc(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) memory_panic();
    return p;
}

void* block_alloc_n(size_t count, size_t size) {
    size_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
    return block_alloc(bytes);
}

void block_free(void* address) {
    std::free(address);
}

Pool* pool_create(uint32_t per_block, uint32_t element_size) {
    if (per_block == 0) per_block = 1;
    return new_block(per_block, aligned_size(element_size, STEP));
}

Pool* pool_create_for(PoolId id, uint32_t element_size) {
    pools[id] = new_block(POOL_PER_BLOCK[id], aligned_size(element_size, POOL_STEP[id]));
    return pools[id];
}

void* pool_alloc(Pool* pool) {
    if (!pool) return nullptr;
    void* element;
    if (pool->free_list) {
        element = pool->free_list;
        pool->free_list = *static_cast<void**>(element);
    } else {
        // Blocks before fresh_block are used up, so starting there finds the
        // same element a walk from the first block would.
        PoolBlock* b = pool->fresh_block;
        while (b && !b->next_fresh)
            b = b->next_block;
        if (!b) {
            b = next_block(pool);
            pool->tail_block->next_block = b;
            pool->tail_block = b;
        }
        pool->fresh_block = b;
        element = b->next_fresh;
        b->next_fresh = b->next_fresh == b->last ? nullptr : b->next_fresh + b->element_size;
    }
    ++pool->in_use;
    return element;
}

void pool_free(void* element, Pool* pool) {
    if (!element || !pool) return;
    *static_cast<void**>(element) = pool->free_list;
    pool->free_list = element;
    if (pool->in_use) --pool->in_use;
}

void pool_destroy(Pool* pool, uint32_t* element_size, uint32_t* per_block) {
    if (!pool) return;
    if (element_size) *element_size = pool->element_size;
    if (per_block) *per_block = pool->per_block;
    for (PoolBlock* b = pool; b;) {
        PoolBlock* next = b->next_block;
        if (b->owns_data) block_free(b->data);
        block_free(b);
        b = next;
    }
}

void pools_reset() {
    uint32_t sizes[POOL_COUNT] = {};
    uint32_t counts[POOL_COUNT] = {};
    for (int i = 0; i < POOL_SCREEN_FIRST; ++i) {
        if (!pools[i]) continue;
        pool_destroy(pools[i], &sizes[i], &counts[i]);
        pools[i] = nullptr;
    }
    for (int i = 0; i < POOL_SCREEN_FIRST; ++i)
        if (counts[i]) pools[i] = new_block(counts[i], sizes[i]);
}

uint32_t pool_in_use(const Pool* pool) {
    return pool ? pool->in_use : 0;
}

uint32_t pool_block_count(const Pool* pool) {
    uint32_t n = 0;
    for (const PoolBlock* b = pool; b; b = b->next_block)
        ++n;
    return n;
}

bool take_panic_reserve() {
    if (!panic.reserve) panic.reserve = std::malloc(PANIC_RESERVE_BYTES);
    return panic.reserve != nullptr;
}

void free_panic_area() {
    std::free(panic.reserve);
    panic.reserve = nullptr;
}

void memory_panic_prepare() {
    take_panic_reserve();
    if (!panic.text[0] && !msg_path.empty())
        std::snprintf(panic.text, sizeof panic.text, "%s", msg(Msg::memory_used_up).c_str());
    std::set_new_handler([] { memory_panic(); });
}

void memory_panic() {
    const bool first = !panic.panicking;
    panic.panicking = true;
    const Seam<MemoryPanic>& seam = services().memory_panic;
    const MemoryPanic* hook = services_need(seam, "memory_panic");
    const bool warned = hook && hook->panic;
    if (first) {
        free_panic_area();
        if (warned) hook->panic(seam.context);
    }
    // The terminal comes back before the message, so that it can be read,
    // and the scratch directory goes, however the panic was reached.
    cleanup_run();
    std::fflush(stdout);
    if (first && !warned)
        std::fprintf(stderr, "wyndrell: %s\n",
                     panic.text[0] ? panic.text : msg(Msg::memory_used_up).c_str());
    std::_Exit(1);
}

int memory_status_lines(FILE* stream) {
    if (!stream) return 0;
    char line[128];
    std::snprintf(line, sizeof line, "     %luK of stack memory available",
                  static_cast<unsigned long>(stack_available() / 1024));
    append_plain_line(stream, false, line);
    std::snprintf(line, sizeof line, "     %luK of heap memory available",
                  static_cast<unsigned long>(heap_available() / 1024));
    append_plain_line(stream, false, line);
    std::snprintf(line, sizeof line, "     %luK available disk space",
                  static_cast<unsigned long>(disk_available() / 1024));
    append_plain_line(stream, false, line);
    append_plain_line(stream, false, "");
    return 1;
}
