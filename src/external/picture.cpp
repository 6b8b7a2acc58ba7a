/*
 * Finds a picture and a viewer for it, gives up the terminal, runs the viewer and takes the screen
 * back. Both searches come before the hand-over, so a missing file or viewer leaves the screen
 * untouched.
 */
#include "external/picture.h"

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/named_files.h"
#include "engine/run.h"
#include "external/terminal_hand_over.h"
#include "model/words.h"
#include "platform/guest_process.h"
#include "platform/paths.h"
#include "platform/terminal_program.h"
#include "screen/event.h"

namespace {

bool picture_file(const std::string& path) {
    return file_readable(path);
}

bool viewer_accept(const std::string& path, void*) {
    return program_file(path);
}

// The viewer gets a full path, whatever directory the search found it in.
std::string full_path(const std::string& path) {
    // The two parts are joined with nothing between them, so this relies on working_directory()
    // ending in '/': "/kb/" and "a.pic" give "/kb/a.pic".
    return !path.empty() && path[0] == '/' ? path : working_directory() + path;
}

// Until the next key or press (releases are not asked for).
void wait_for_event() {
    if (screen_on_terminal()) {
        terminal_wait_key();
        return;
    }
    Event e{};
    while (!wait_event(&e, false, -1)) {
    }
}

} // namespace

int show_pict_wait(const std::string& name) {
    std::string picture, viewer;
    if (!find_named_file(name, picture_file, &picture)) {
        if (!word_find_by_name(name)) return 0;
        conclusion_message(msg(Msg::picture_not_shown, name));
        return 0;
    }
    if (!find_on_search_path(PICTURE_VIEWER, true, viewer_accept, nullptr, &viewer)) {
        conclusion_message(msg(Msg::picture_not_shown, name));
        return 0;
    }
    ScreenHandOver hand_over;
    hand_over.leave();
    int status = 0;
    const bool ran = run_on_terminal({full_path(viewer), full_path(picture)}, &status);
    // A viewer that did not run or ended with an error gets no wait; the screen comes back at
    // once, and the result is still 1.
    if (ran && status == 0) wait_for_event();
    hand_over.take_back();
    return 1;
}
