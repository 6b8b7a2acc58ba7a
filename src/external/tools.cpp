#include "external/tools.h"

#include <cstdio>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"

namespace {

// A tools line: the name in characters 1 to 8, a separator, the
// description from character 10.
constexpr size_t NAME_WIDTH = 8;
constexpr size_t DESCRIPTION_AT = 9;
constexpr size_t LINE_MIN = 10;
constexpr int LINE_READ = 512;

// The pick list of the descriptions.
constexpr int LIST_LEFT = 30, LIST_TOP = 7, LIST_WIDTH = 20, LIST_HEIGHT = 16;
constexpr int LIST_ROWS = 14, LIST_TEXT = 16, LIST_PAGE = 7;
constexpr int BAR_COL = LIST_LEFT + LIST_WIDTH - 2;
constexpr int BAR_UP = 24, BAR_DOWN = 25, BAR_TRACK = 176, BAR_THUMB = 178;

constexpr WindowGeometry BACKDROP{20, 5, 40, 20, 3, 0, 0};

struct PickList {
    const std::vector<Tool>* tools;
    int highlighted = 0;
    int first = 0; // the first item shown
    int chosen = -1;
    bool done = false;
};

int item_count(const PickList* p) {
    return int(p->tools->size());
}

void draw(PickList* p) {
    mouse_hide();
    for (int r = 0; r < LIST_ROWS; ++r) {
        const int i = p->first + r;
        std::string text;
        if (i < item_count(p)) text = (*p->tools)[size_t(i)].description.substr(0, LIST_TEXT);
        text.resize(LIST_TEXT, ' ');
        const int attr = i == p->highlighted ? scheme.selection_attr : scheme.picker_attr;
        write_text(LIST_TOP + 1 + r, LIST_LEFT + 1, attr, text.c_str());
    }
    const int up = LIST_TOP + 1, down = LIST_TOP + LIST_ROWS;
    fill_cells(up, BAR_COL, 1, 1, scheme.picker_frame_attr, BAR_UP);
    fill_cells(down, BAR_COL, 1, 1, scheme.picker_frame_attr, BAR_DOWN);
    fill_cells(up + 1, BAR_COL, LIST_ROWS - 2, 1, scheme.picker_frame_attr, BAR_TRACK);
    const int track = LIST_ROWS - 2;
    const int thumb = item_count(p) > 1 ? p->first * (track - 1) / (item_count(p) - 1) : 0;
    fill_cells(up + 1 + thumb, BAR_COL, 1, 1, scheme.picker_frame_attr, BAR_THUMB);
    mouse_show();
}

void move_to(PickList* p, int item) {
    const int last = item_count(p) - 1;
    p->highlighted = item < 0 ? 0 : item > last ? last : item;
    if (p->highlighted < p->first) p->first = p->highlighted;
    if (p->highlighted >= p->first + LIST_ROWS) p->first = p->highlighted - LIST_ROWS + 1;
    draw(p);
}

void finish(PickList* p, int chosen) {
    p->chosen = chosen;
    p->done = true;
}

void pick_event(Event* e, void* context) {
    PickList* p = static_cast<PickList*>(context);
    if (e->kind == EVENT_KEY) {
        switch (e->scan) {
        case SCAN_UP:
            return move_to(p, p->highlighted - 1);
        case SCAN_DOWN:
            return move_to(p, p->highlighted + 1);
        case SCAN_PGUP:
            return move_to(p, p->highlighted - LIST_PAGE);
        case SCAN_PGDN:
            return move_to(p, p->highlighted + LIST_PAGE);
        case SCAN_ENTER:
            return finish(p, p->highlighted);
        case SCAN_ESC:
            return finish(p, -1);
        default:
            return;
        }
    }
    if (e->kind == EVENT_REQUEST && e->modifier == REQUEST_QUIT) return finish(p, p->highlighted);
    if (e->kind != EVENT_PRESS) return;
    if (e->row == LIST_TOP && e->column == LIST_LEFT) return finish(p, -1);
    const int r = e->row - LIST_TOP - 1;
    if (r < 0 || r >= LIST_ROWS) return;
    if (e->column == BAR_COL) {
        if (r == 0) return move_to(p, p->highlighted - 1);
        if (r == LIST_ROWS - 1) return move_to(p, p->highlighted + 1);
        const int thumb =
            LIST_ROWS > 2 ? 1 + p->first * (LIST_ROWS - 3) / std::max(1, item_count(p) - 1) : 0;
        return move_to(p, p->highlighted + (r < thumb ? -LIST_PAGE : LIST_PAGE));
    }
    if (e->column <= LIST_LEFT || e->column > LIST_LEFT + LIST_TEXT) return;
    const int item = p->first + r;
    if (item >= item_count(p)) return;
    if (item == p->highlighted) return finish(p, item);
    move_to(p, item);
}

// The chosen tool's place, or -1 for none.
int pick_tool(const std::vector<Tool>& tools) {
    PickList p;
    p.tools = &tools;
    const WindowGeometry geometry{LIST_LEFT,
                                  LIST_TOP,
                                  LIST_WIDTH,
                                  LIST_HEIGHT,
                                  3,
                                  scheme.picker_attr,
                                  scheme.picker_frame_attr};
    mouse_hide();
    const int made = create_window(pick_event, &geometry, &p, msg(2077).c_str(), WINDOW_PLAIN);
    mouse_show();
    if (!made) return -1;
    draw(&p);
    run_event_loop(&p.done);
    mouse_hide();
    remove_window_of(find_window(&p));
    mouse_show();
    return p.chosen;
}

} // namespace

std::vector<Tool> read_tools(FILE* file) {
    std::vector<Tool> tools;
    char chunk[LINE_READ];
    while (file && std::fgets(chunk, sizeof chunk, file)) {
        std::string line = chunk;
        bool line_end = !line.empty() && line.back() == '\n';
        if (line_end) line.pop_back();
        if (!line.empty() && line.back() == '\r' && line_end) line.pop_back();
        // A file written on DOS may end with Ctrl-Z.
        if (!line_end && !line.empty() && line.back() == 26) line.pop_back();
        if (line.size() + (line_end ? 1 : 0) < LINE_MIN) continue;
        std::string name = line.substr(0, NAME_WIDTH);
        name.erase(name.find_last_not_of(' ') + 1);
        tools.push_back({name, line.size() > DESCRIPTION_AT ? line.substr(DESCRIPTION_AT) : ""});
    }
    return tools;
}

void choose_tool() {
    working_tick();
    std::string path = TOOLS_FILE;
    FILE* file = open_on_search_path(&path, "r", true);
    const std::vector<Tool> tools = read_tools(file);
    if (file) std::fclose(file);
    if (tools.empty()) {
        working_clear();
        return;
    }
    close_notice();
    working_clear();
    WindowGeometry backdrop = BACKDROP;
    backdrop.inside_attr = scheme.form_attr;
    backdrop.frame_attr = scheme.form_frame_attr;
    mouse_hide();
    const int made = create_window(nullptr, &backdrop, &backdrop, msg(2076).c_str(), WINDOW_PLAIN);
    mouse_show();
    if (!made) return;
    const int chosen = pick_tool(tools);
    mouse_hide();
    remove_window_of(find_window(&backdrop));
    mouse_show();
    if (chosen < 0) return;
    std::string result;
    run_guest(tools[size_t(chosen)].name, {}, nullptr, &result);
    working_clear();
}
