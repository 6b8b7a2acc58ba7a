// The desk started on the headless display, as the screen benchmarks need
// it: the companion files of the build, an empty knowledge base, the menus
// busy so that nothing else runs.
#pragma once

#include "core/msg.h"
#include "core/resource.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "ui/desk_start.h"
#include "ui/menus.h"

inline bool start_headless_desk() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    res_path = WYNDRELL_BUILD_DIR "/wyndrell.res";
    if (!scratch_dir_create()) return false;
    lists_init();
    kb_new();
    static ScreenTables tables;
    static Services record;
    desk_services(&tables, &record);
    services_use(record);
    headless_reset();
    use_display(&headless_backend);
    if (!init_screen(false)) return false;
    set_menus_busy();
    return true;
}
