/*
 * Checks the fixed-size element pools by what a caller can observe: the addresses handed out, the
 * block counts and the elements in use. The allocation tests fill a private pool past the end of a
 * block and destroy it, while the reset test works on the shared `pools` array. The last three
 * tests cover the plain block allocator, the memory status report and the panic exit.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/pool.h"

TEST(Pool, GrowsOneBlockAtATimeAndReusesNewestReturnFirst) {
    Pool* p = pool_create(2, 24);
    void* a = pool_alloc(p);
    void* b = pool_alloc(p);
    EXPECT_EQ(pool_block_count(p), 1u);
    void* c = pool_alloc(p);
    EXPECT_EQ(pool_block_count(p), 2u);
    EXPECT_EQ(pool_in_use(p), 3u);
    pool_free(a, p);
    pool_free(b, p);
    // The free list works as a stack: a went back first and b second, so b comes out before a.
    EXPECT_EQ(pool_alloc(p), b);
    EXPECT_EQ(pool_alloc(p), a);
    // Never-used elements are taken in block order once the free list is empty.
    void* d = pool_alloc(p);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    EXPECT_EQ(pool_block_count(p), 2u);
    pool_destroy(p);
}

TEST(Pool, ElementsAreAlignedAndDistinct) {
    Pool* p = pool_create(5, 18);
    char* prev = nullptr;
    for (int i = 0; i < 12; ++i) {
        char* e = static_cast<char*>(pool_alloc(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % alignof(std::max_align_t), 0u);
        // Gaps are measured only inside a block: elements 0, 5 and 10 open new blocks, which may
        // lie anywhere.
        if (prev && i % 5) {
            EXPECT_GE(e - prev, 18);
        }
        prev = e;
    }
    uint32_t size = 0, per = 0;
    pool_destroy(p, &size, &per);
    EXPECT_GE(size, 18u);
    EXPECT_EQ(per, 5u);
}

// Blocks after the first are carved in turn from extents of 2, 4, 8, ...
// blocks, capped in size; every element of every block stays distinct.
TEST(Pool, LaterBlocksLieTogetherInExtents) {
    for (uint32_t per_block : {4u, 1000u}) {
        SCOPED_TRACE(per_block);
        const uint32_t size = 64;
        Pool* p = pool_create(per_block, size);
        std::vector<char*> firsts;
        std::set<char*> seen;
        const size_t blocks = per_block == 4 ? 40 : 80; // the second passes the cap
        for (size_t i = 0; i < blocks * per_block; ++i) {
            char* e = static_cast<char*>(pool_alloc(p));
            EXPECT_TRUE(seen.insert(e).second);
            if (i % per_block == 0) firsts.push_back(e);
        }
        EXPECT_EQ(pool_block_count(p), blocks);
        const ptrdiff_t stride = ptrdiff_t(per_block) * size;
        size_t together = 0;
        // Counting starts with the gap from block 1 to block 2, as the first block belongs to no
        // extent. For 40 blocks that is 38 gaps; extents of 2, 4, 8, 16 and 32 begin at blocks 1,
        // 3, 7, 15 and 31, so four gaps may break.
        for (size_t i = 2; i < firsts.size(); ++i)
            if (firsts[i] - firsts[i - 1] == stride) ++together;
        // Only the first block of each extent may lie elsewhere: a few while
        // the extents double, then one for every extent of the largest size.
        const size_t most_extents = 8 + blocks * size_t(stride) / POOL_EXTENT_MAX;
        EXPECT_GE(together, firsts.size() - 2 - most_extents);
        pool_destroy(p);
    }
}

TEST(Pool, NullArgumentsAreTolerated) {
    EXPECT_EQ(pool_alloc(nullptr), nullptr);
    pool_free(nullptr, nullptr);
    pool_destroy(nullptr);
    Pool* p = pool_create(3, 8);
    pool_free(nullptr, p);
    EXPECT_EQ(pool_in_use(p), 0u);
    pool_destroy(p);
}

TEST(Pool, ResetLeavesEveryPoolEmptyWithOneBlock) {
    Pool* rules = pool_ensure(POOL_RULES, 40);
    for (int i = 0; i < 120; ++i)
        pool_alloc(rules);
    // At 50 elements a block, 120 elements fill two blocks and take 20 of a third.
    EXPECT_EQ(pool_block_count(pools[POOL_RULES]), 3u);
    pools_reset();
    for (Pool* p : pools) {
        if (!p) continue;
        EXPECT_EQ(pool_in_use(p), 0u);
        EXPECT_EQ(pool_block_count(p), 1u);
    }
    EXPECT_EQ(pools[POOL_RULES]->per_block, 50u);
}

TEST(Pool, BlockAllocNRefusesAnOverflowingProduct) {
    EXPECT_EQ(block_alloc_n(SIZE_MAX / 2, 3), nullptr);
    void* ok = block_alloc_n(10, 16);
    EXPECT_NE(ok, nullptr);
    block_free(ok);
}

TEST(Pool, StatusLinesHaveTheFourLines) {
    FILE* f = tmpfile();
    ASSERT_TRUE(memory_status_lines(f));
    rewind(f);
    char line[128];
    const char* endings[] = {"K of stack memory available\n", "K of heap memory available\n",
                             "K available disk space\n"};
    for (const char* e : endings) {
        // fgets keeps the newline, so finding an ending that includes it also shows that the whole
        // line fitted the buffer.
        ASSERT_TRUE(fgets(line, sizeof line, f));
        EXPECT_EQ(std::string(line, 5), "     ");
        EXPECT_NE(std::string(line).find(e), std::string::npos) << line;
    }
    ASSERT_TRUE(fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "\n");
    fclose(f);
}

TEST(PoolDeathTest, PanicWithoutScreenWritesToStandardErrorAndExits) {
    // The panic ends the process, so googletest runs it in a child and matches the text against
    // the child's standard error.
    EXPECT_EXIT(memory_panic(), testing::ExitedWithCode(1), "wyndrell: ");
}
