/*
 * Loads a sample knowledge base, scripts one Ctrl-A and prints the counts before and after; the
 * test body itself checks nothing.
 */
#include "desk_fixture.h"
#include "model/kb.h"
#include "ui/viewer.h"
#include "core/startup.h"
#include "core/search_path.h"

TEST_F(DeskTest, Debug) {
    open_kb(WYNDRELL_SOURCE_DIR "/samples/animals.kb");
    printf("rules %zu path %s\n", kb_count_rules(), current_kb_path.c_str());
    ctrl('a');
    run();
    printf("rules %zu conclusions %d open %d\n", kb_count_rules(), viewer_line_count(6), viewer_is_open(6));
    dump();
}
