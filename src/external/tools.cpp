#include "external/tools.h"

#include <cstdio>
#include <filesystem>

#include "core/msg.h"
#include "core/search_path.h"
#include "editors/pick_list.h"
#include "engine/guest_manifest.h"
#include "engine/guest_run.h"
#include "engine/run.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/viewer.h"

namespace {

// A tools line: the name in characters 1 to 8, a separator, the
// description from character 10.
constexpr size_t NAME_WIDTH = 8;
constexpr size_t DESCRIPTION_AT = 9;
constexpr size_t LINE_MIN = 10;
constexpr int LINE_READ = 512;

// The last two fields, the colours, stay 0 here; choose_tool sets them from the current scheme on
// a copy.
constexpr WindowGeometry BACKDROP{20, 5, 40, 20, 3, 0, 0};

// The chosen tool's place, or -1 for none: the first tool whose
// description is the chosen text.
int pick_tool(const std::vector<Tool>& tools) {
    std::vector<std::string> descriptions;
    for (const Tool& t : tools)
        descriptions.push_back(t.description);
    std::string chosen;
    if (!pick_list(descriptions, &chosen)) return -1;
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i].description == chosen) return int(i);
    return -1;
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
        // The newline counts towards the minimum: nine characters and a newline make 10 and pass
        // with an empty description, while nine at the end of the file are skipped.
        if (line.size() + (line_end ? 1 : 0) < LINE_MIN) continue;
        std::string name = line.substr(0, NAME_WIDTH);
        // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole name is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        tools.push_back({name, line.size() > DESCRIPTION_AT ? line.substr(DESCRIPTION_AT) : ""});
    }
    return tools;
}

// What guests wrote to their standard output and error, once there is any.
bool guest_log_written() {
    std::error_code error;
    const auto size = std::filesystem::file_size(guest_log_path(), error);
    return !error && size > 0;
}

void choose_tool() {
    working_tick();
    std::string path = TOOLS_FILE;
    FILE* file = open_on_search_path(&path, "r", true);
    std::vector<Tool> tools = read_tools(file);
    if (file) std::fclose(file);
    // A tool without a description of its own shows the functions file's.
    const std::vector<FunctionEntry> functions = load_functions();
    for (Tool& t : tools)
        if (t.description.find_first_not_of(' ') == std::string::npos)
            if (const FunctionEntry* f = find_function(functions, t.name))
                t.description = f->description;
    // The last entry shows the guests' log; it runs no program.
    const bool log_entry = guest_log_written();
    if (log_entry) tools.push_back({"", msg(Msg::guest_log_title)});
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
    const int made = create_window(nullptr, &backdrop, &backdrop,
                                   msg(Msg::tool_select_title).c_str(), WINDOW_PLAIN);
    mouse_show();
    if (!made) return;
    const int chosen = pick_tool(tools);
    mouse_hide();
    remove_window_of(find_window(&backdrop));
    mouse_show();
    if (chosen < 0) return;
    if (log_entry && size_t(chosen) == tools.size() - 1) {
        viewer_open(SLOT_TEXT, guest_log_path());
        return;
    }
    std::string result;
    GuestFailure failure;
    const std::string& name = tools[size_t(chosen)].name;
    if (!run_guest(name, {}, nullptr, &result, &failure))
        conclusion_message(msg(Msg::guest_failed, name, failure.reason));
    working_clear();
}
