// Figures of the run-time foundation: lists, text chains, pools, catalogue
// lookups and line-indexed files, in nanoseconds per operation.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/line_file.h"
#include "core/msg.h"
#include "core/pool.h"
#include "model/list.h"
#include "model/text.h"

namespace {

// The clock is read only twice, around the whole loop, so its own cost is spread over all the
// passes; the loop's overhead stays in the figure. The body gets the pass number, which the
// cache-miss case uses to pick its message.
template <class Body> double ns_per_op(long count, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i)
        body(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / double(count);
}

void report(const char* what, double ns) {
    std::printf("%-44s %10.1f ns/op\n", what, ns);
}

// Keeps the optimiser from dropping work whose result is unused.
volatile size_t sink;

} // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    lists_init();

    List* list = list_create();
    int payload = 0;
    report("list_add + list_remove", ns_per_op(n, [&](long) {
               // Each pass takes out the node it put in, so the list does not grow with n.
               ListNode* node = list_add(list, list_last(list), NODE_REF, 0, &payload);
               list_remove(list, node);
           }));

    const std::string hundred(100, 'w');
    char buffer[128];
    report("text_store + text_read (100 characters)", ns_per_op(n, [&](long) {
               TextChain* chain = text_store(hundred);
               // Index 99 is the last of the hundred characters, and the 128-byte buffer has room
               // for them and the terminator.
               sink = text_read(buffer, sizeof buffer, chain)[99];
               text_release(chain);
           }));

    Pool* pool = pool_create(256, 64);
    report("pool_alloc + pool_free", ns_per_op(n, [&](long) {
               void* element = pool_alloc(pool);
               pool_free(element, pool);
           }));

    msg_path = argc > 2 ? argv[2] : WYNDRELL_BUILD_DIR "/wyndrell.msg";
    // Checked before the timed lookups, which take the first character of this message.
    if (msg(401).empty()) {
        std::fprintf(stderr, "foundation_bench: no catalogue at %s\n", msg_path.c_str());
        return 1;
    }
    report("msg, cache hit", ns_per_op(n, [&](long) { sink = msg(401)[0]; }));
    // Twenty numbers in turn through thirteen slots: every lookup misses.
    report("msg, cache miss", ns_per_op(n / 10, [&](long i) { sink = msg(401 + int(i % 20))[0]; }));

    char path[] = "/tmp/wyndrell-bench-XXXXXX";
    // mkstemp writes the final name into path, which is why path is an array; the file is then
    // reopened by that name as a stream for both writing and reading.
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    FILE* stream = std::fopen(path, "w+");
    const uint32_t lines = 100000;
    for (uint32_t i = 1; i <= lines; ++i)
        std::fprintf(stream, "line %u of the benchmark's text file, long enough to be typical\n",
                     i);
    LineFile file;
    line_file_init(&file, stream);
    index_lines(&file);
    // A fixed seed gives the same sequence of lines on every run, so the largest count can be
    // compared between runs.
    std::mt19937 random(42);
    uint32_t most_read = 0;
    report("seek_line to a random line + read_line", ns_per_op(n / 10, [&](long) {
               // The remainder is 0 to 99,999, so adding 1 gives 1 to 100,000, the numbers written
               // above.
               seek_line(&file, 1 + random() % lines);
               if (seek_lines_read(&file) > most_read) most_read = seek_lines_read(&file);
               read_line(buffer, sizeof buffer, &file);
           }));
    std::printf("%-44s %10u lines (limit 49)\n", "most lines read after a seek", most_read);
    std::fclose(stream);
    std::remove(path);
    // The times are only printed; the seek limit alone decides the status here, so a slow machine
    // does not fail the run.
    return most_read <= 49 ? 0 : 1;
}
