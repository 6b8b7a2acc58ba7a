/*
 * Lets desk tests run guests: the setup adds the guest services to the base desk and points the
 * knowledge base path at the built guests. The helpers then run probe or read the screen back as
 * text.
 */
#include "guest_desk_fixture.h"

#include "../support/temp_tree.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "external/screen_services.h"
#include "platform/paths.h"
#include "ui/viewer.h"

std::string guests_dir() {
    return WYNDRELL_GUESTS_DIR "/";
}

void GuestDeskTest::SetUp() {
    DeskTest::SetUp();
    guest_services(&tables, &record);
    wire();
    current_kb_path = guests_dir() + "garage.kb";
}

void GuestDeskTest::TearDown() {
    current_kb_path.clear();
    DeskTest::TearDown();
}

std::string GuestDeskTest::probe(const std::vector<std::string>& requests) {
    std::string result;
    EXPECT_TRUE(run_guest("probe", requests, nullptr, &result)) << requests.front();
    return result;
}

std::string GuestDeskTest::conclusions() {
    if (!viewer_is_open(SLOT_CONCLUSIONS)) return "";
    std::string shown;
    // Rows count from 1; the whole screen is returned, not the viewer's part alone.
    for (int r = 1; r <= 25; ++r)
        shown += row(r) + "\n";
    return shown;
}
