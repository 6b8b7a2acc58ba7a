// Figures of the file selector on the headless display: the time from the
// call to the list of a directory of 10,000 entries drawn and waiting for a
// key, and the processing time of PgDn and PgUp through that list.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/msg.h"
#include "external/directory_listing.h"
#include "external/file_selector.h"
#include "model/dialogs.h"
#include "model/list.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "timing.h"
#include "ui/desk_start.h"

namespace {

// 8,000 knowledge bases with names in mixed case and 2,000 directories,
// made in a shuffled order so that the directory's own order is no help.
std::string make_directory(int entries) {
    char pattern[] = "/tmp/wyndrell-selector-bench-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    const std::string dir = pattern;
    std::vector<int> order(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
        char name[64];
        if (i % 5 == 4) {
            std::snprintf(name, sizeof name, "/Directory %05d", i);
            mkdir((dir + name).c_str(), 0755);
        } else {
            std::snprintf(name, sizeof name, i % 2 ? "/Base-%05d.KB" : "/base-%05d.kb", i);
            if (FILE* f = std::fopen((dir + name).c_str(), "w")) std::fclose(f);
        }
    }
    return dir;
}

Clock::time_point started;
std::vector<double> listing_ms;
std::vector<double> page_us;
int pages_done = 0, pages_total = 0;
constexpr uint8_t DOWN = 80, PGUP = 73, PGDN = 81, ESC = 1;

// Called when the selector waits for a key: the listing is drawn.
void listed() {
    listing_ms.push_back(ms_since(started));
    headless_push_key({27, ESC, 0});
}

// The page pushed last is done; down through the whole list, then up.
void paged() {
    if (started != Clock::time_point{}) page_us.push_back(ms_since(started) * 1000);
    if (pages_done == pages_total) {
        headless_push_key({27, ESC, 0});
        return;
    }
    headless_push_key({0, pages_done < pages_total / 2 ? PGDN : PGUP, 0});
    ++pages_done;
    started = Clock::now();
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    constexpr int ENTRIES = 10000;
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    if (!scratch_dir_create()) return 1;
    lists_init();
    const std::string dir = make_directory(ENTRIES);
    if (dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<FileEntry> entries;
    list_directory(dir, FILE_KIND_KB, &entries);
    headless_reset();
    use_display(&headless_backend);
    ScreenTables tables;
    Services record;
    desk_services(&tables, &record);
    services_use(record);
    init_screen(false);
    picker_start_dir = dir;
    std::string path;
    bool is_new = false;

    headless_set_idle(listed);
    for (int i = 0; i < runs; ++i) {
        started = Clock::now();
        select_file(" Open Knowledge Base ", FILE_KIND_KB, true, &path, &is_new);
        headless_clear_script();
    }

    // Each page is seven entries; down to the end and back.
    pages_total = 2 * (int(entries.size()) / 7 + 1);
    started = Clock::time_point{};
    headless_set_idle(paged);
    headless_push_key({0, DOWN, 0}); // the list takes the focus
    select_file(" Open Knowledge Base ", FILE_KIND_KB, true, &path, &is_new);
    headless_set_idle(nullptr);
    screen_shutdown();
    std::filesystem::remove_all(dir);

    const double list_ms = median(listing_ms), page = median(page_us);
    const double page_max = page_us.empty() ? 0 : *std::max_element(page_us.begin(), page_us.end());
    std::printf("listed into the selector, %zu entries and ..: %6.2f ms median of %zu "
                "(target < 50)\n",
                entries.size() - 1, list_ms, listing_ms.size());
    std::printf(
        "page moved (PgDn, PgUp):                      %6.1f us median, %.1f us most, of %zu "
        "(target < 1000)\n",
        page, page_max, page_us.size());
    return list_ms < 50 && page < 1000 ? 0 : 1;
}
