// The modules keep their layers: each includes and links only the modules
// below it, the non-interactive mode and the reports it shares nothing of
// the screen, and only the terminal backend knows ncurses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "mutable_globals.h"

namespace fs = std::filesystem;

namespace {

// The index is the layer: a module may use those at smaller indexes, so engine at 5 may use kbfile
// at 4 but not checks at 6. A new module must be entered here at its place, or its sources fail
// the first test.
const std::vector<std::string> ORDER = {"platform", "core",     "model",  "expr", "kbfile",
                                        "engine",   "checks",   "screen", "ui",   "reports",
                                        "editors",  "external", "batch",  "serve"};
// These sit below reports, batch and serve in ORDER, so rank alone would let those modules use
// them. This separate list is what forbids it.
const std::vector<std::string> SCREEN_MODULES = {"screen", "ui"};

// Position in ORDER, or -1 for a name that is not there. As -1 is smaller than each real rank, it
// would pass a check for "not above", so callers must also test for 0 or more.
int rank(const std::string& module) {
    const auto at = std::find(ORDER.begin(), ORDER.end(), module);
    return at == ORDER.end() ? -1 : int(at - ORDER.begin());
}

// For checks the order already forbids the screen, 6 being below 7. The other three rank above
// screen and ui, so only this keeps them apart.
bool shares_with_batch(const std::string& module) {
    return module == "batch" || module == "reports" || module == "checks" || module == "serve";
}

std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Layers, EveryIncludeReachesOnlyALowerModule) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    // Group 1 is the directory before the slash, taken as the module: "kbfile/x.h" gives kbfile.
    // An include without a directory, such as "mutable_globals.h", does not match and so is not
    // ranked.
    const std::regex local(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]+")");
    const std::regex curses(R"(^\s*#\s*include\s*<n?curses)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        // Only the innermost directory counts. A file in src/ui/parts would belong to a module
        // parts, which has no rank, and would stop the test below. The path converts to
        // std::string only where paths are made of char, as on POSIX systems.
        const std::string module = p.parent_path().filename();
        if (p.parent_path() == src) continue; // main.cpp joins them all
        // ASSERT leaves the test at the first such file, since without a rank the comparisons that
        // follow mean nothing. The EXPECT checks go on, so that one run lists more than the first
        // failure.
        ASSERT_GE(rank(module), 0) << p << " lies in no module";
        ++files;
        for (const std::string& line : lines_of(p)) {
            std::smatch m;
            if (std::regex_search(line, m, local)) {
                const std::string used = m[1];
                // An unknown directory has rank -1 and would slip through the comparison below, so
                // it needs this check of its own.
                EXPECT_GE(rank(used), 0) << p << ": " << line;
                EXPECT_LE(rank(used), rank(module)) << p << " reaches up: " << line;
                if (shares_with_batch(module)) {
                    // A report that includes a header of ui passes the ranks, 8 against 9, and
                    // fails only here.
                    EXPECT_EQ(std::count(SCREEN_MODULES.begin(), SCREEN_MODULES.end(), used), 0)
                        << p << " is shared with the non-interactive mode: " << line;
                }
                // Other modules rank above platform and would pass the order, hence the extra
                // test. It looks only at lines that matched the include pattern, so naming the
                // header in a comment does no harm.
                if (line.find("platform/terminal_backend.h") != std::string::npos) {
                    EXPECT_EQ(module, "platform") << p << ": only the program chooses the terminal";
                }
            }
            if (std::regex_search(line, curses)) {
                EXPECT_EQ(p.filename(), "terminal_backend.cpp") << p << ": " << line;
            }
        }
    }
    // A walk over the wrong or a nearly empty tree would meet no failing line and pass. Asking for
    // more than 100 files shows that the sources were really read.
    EXPECT_GT(files, 100);
}

TEST(Layers, EveryLibraryLinksOnlyLowerModules) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    const std::regex library(R"(wyndrell_([a-z_]+))");
    for (const std::string& module : ORDER) {
        const fs::path cmake = src / module / "CMakeLists.txt";
        if (!fs::exists(cmake)) continue;
        std::string all;
        for (const std::string& line : lines_of(cmake))
            all += line + "\n";
        // No silent guards: a module that is missing must fail the build.
        EXPECT_EQ(all.find("if(TARGET"), std::string::npos) << cmake;
        const size_t links = all.find("target_link_libraries");
        if (links == std::string::npos) continue;
        // The search starts at the first link command, so that earlier mentions, such as the
        // library's own definition, are not read as links. From there on the text is read to the
        // end of the file.
        const std::string rest = all.substr(links);
        for (std::sregex_iterator it(rest.begin(), rest.end(), library), end; it != end; ++it) {
            std::string used = (*it)[1];
            // The terminal library counts as platform. This comes before the next test, so that
            // platform itself may link it, and for the others it gets rank 0 in place of -1.
            if (used == "terminal") used = "platform";
            // The link command names its own target too, which would fail the strict comparison
            // below.
            if (used == module) continue;
            EXPECT_GE(rank(used), 0) << cmake << " links " << used;
            EXPECT_LT(rank(used), rank(module)) << cmake << " links " << used;
            // The same ban as for includes: serve at 13 linking screen at 7 is in order but still
            // fails.
            if (shares_with_batch(module)) {
                EXPECT_EQ(std::count(SCREEN_MODULES.begin(), SCREEN_MODULES.end(), used), 0)
                    << cmake << " links " << used;
            }
        }
    }
}

namespace {

// Every variable a module may change at namespace scope, or as a static
// local, with why it stays: state that belongs to a caller travels in the
// services record or a context instead.
struct AllowedGlobal {
    // Path from the source root with forward slashes, beginning with src/, as the test builds it
    // with fs::relative.
    const char* file;
    // The name as the scanner reports it, with its qualifiers, so services_detail::current must be
    // written in full. A static local goes by its bare name, without its function.
    const char* name;
    const char* reason;
};

// Each pair of file and name must match a variable the scanner finds now, and the reverse. The
// same name in two files needs two entries, as state has; two variables of one name in one file
// share an entry.
const AllowedGlobal ALLOWED_GLOBALS[] = {
    {"src/batch/answers.cpp", "state",
     "the answers file's state: the context of the batch consultation's seam"},
    {"src/batch/batch_dialogs.cpp", "interrupt_pending",
     "written by the SIGINT handler, which gets no context"},
    {"src/batch/batch_dialogs.cpp", "state", "the interrupt taken and the warning file of the run"},
    {"src/batch/case_actions.cpp", "settings", "the case file options of the one run"},
    {"src/batch/case_run.cpp", "low_memory",
     "set by the memory panic while a case runs, read after it"},
    {"src/batch/case_state.cpp", "state",
     "the knowledge base's state before the first case, put back before each"},
    {"src/batch/dialog.cpp", "on", "whether the JSON dialogue is in force for the run"},
    {"src/batch/inference_actions.cpp", "batch_last_goal",
     "the goal last sought, read by the test actions"},
    {"src/batch/json_events.cpp", "events", "the JSON event stream of the run"},
    {"src/batch/program_actions.cpp", "programs_allowed", "--no-programs, for the rest of the run"},
    {"src/batch/progress_line.cpp", "line_up",
     "whether the progress line is drawn on standard error"},
    {"src/batch/test_actions.cpp", "settings", "the test options of the one run"},
    {"src/core/msg.cpp", "msg_path",
     "the catalogue's path, found at start-up and set by every fixture"},
    {"src/core/msg.cpp", "catalogue", "the open catalogue and its caches"},
    {"src/core/pool.cpp", "pools", "read inline on every allocation"},
    {"src/core/pool.cpp", "panic", "the memory reserve and text, reached from the new-handler"},
    {"src/core/resource.cpp", "res_path",
     "the resource file's path, found at start-up and set by every fixture"},
    {"src/core/resource.cpp", "resources", "the open resource file"},
    {"src/core/search_path.cpp", "start_dir",
     "the directory the program started in, for the whole process"},
    {"src/core/search_path.cpp", "program_dir", "the program's directory, for the whole process"},
    {"src/core/search_path.cpp", "current_kb_path",
     "the open knowledge base's directory, searched first"},
    {"src/core/startup.cpp", "startup_choices",
     "the command line's choices, read across the modules"},
    {"src/core/startup.cpp", "shutdown_work",
     "the shutdown steps, run from exit and the fatal signals"},
    {"src/engine/backward.cpp", "scratch", "the search's scratch lists, kept to spare allocations"},
    {"src/engine/eval.cpp", "published_subject", "what guest programs see as the subject"},
    {"src/engine/eval.cpp", "unknown_record", "the unknown word, recognised by its address"},
    {"src/engine/explain_record.cpp", "explain_record",
     "the record of where values came from, owned here"},
    {"src/engine/goals.cpp", "aborted_last",
     "whether the last goal run was stopped, for the goal report"},
    {"src/engine/guest_file_requests.cpp", "streams", "the files guest programs opened, by handle"},
    {"src/engine/guest_requests.cpp", "requests",
     "the table of guest requests and the last handle"},
    {"src/engine/guest_run.cpp", "guest_settings", "--guest-timeout and the guests' settings"},
    {"src/engine/guest_run.cpp", "runs", "the guest running now and the staying guests"},
    {"src/engine/numeric.cpp", "random_state",
     "the random generator, seeded by the knowledge base"},
    {"src/engine/progress.cpp", "state", "the progress of the inference run"},
    {"src/engine/run.cpp", "current_run", "the inference run under way"},
    {"src/external/file_selector.cpp", "picker_start_dir", "where the file selector opens next"},
    {"src/external/guest_desk_requests.cpp", "turn", "the user's turn a guest program waits for"},
    {"src/external/guest_windows.cpp", "records", "the guests' windows, as long as each lives"},
    {"src/kbfile/damaged_file.cpp", "damaged",
     "the file whose load found damage, asked about at the save"},
    {"src/kbfile/file_commands.cpp", "guest_fact_path", "the fact file guests read and write"},
    {"src/kbfile/file_commands.cpp", "offering_save",
     "keeps the offer to save from asking inside itself"},
    {"src/model/inherit.cpp", "ancestry", "the ancestor walk's marks, kept to spare allocations"},
    {"src/model/kb.cpp", "kb", "the open knowledge base"},
    {"src/model/kb.cpp", "kb_index", "the open knowledge base's indexes"},
    {"src/model/options.cpp", "options", "the open knowledge base's options"},
    {"src/model/reindex.cpp", "all", "the records of the reindexing under way"},
    {"src/model/uses.cpp", "member_tables", "the member tables of the long lists"},
    {"src/model/value_sources.cpp", "watching",
     "the value watcher and the current source, read at every store"},
    {"src/platform/cleanup.cpp", "registry", "the cleanups, run from the fatal signal handlers"},
    {"src/platform/fresh_stack.cpp", "stacks_in_use", "the memory the nested fresh stacks hold"},
    {"src/platform/headless_backend.cpp", "st", "the headless display's context record"},
    {"src/platform/memory.cpp", "stack", "the stack bounds, one set a thread"},
    {"src/platform/paths.cpp", "scratch",
     "the scratch directory, removed from the fatal signal handlers"},
    {"src/platform/safe_save.cpp", "saves",
     "the saves under way, removed from the fatal signal handlers"},
    {"src/platform/services.cpp", "services_detail::current", "the services record in force"},
    {"src/platform/terminal_backend.cpp", "the_terminal",
     "the terminal display's context record, reached by its signal handlers"},
    {"src/platform/terminal_program.cpp", "running_child",
     "the child program, read by a signal handler"},
    {"src/reports/report_file.cpp", "failure",
     "the last report that could not be written, for its warning"},
    {"src/screen/event.cpp", "kept", "the events put back"},
    {"src/screen/field.cpp", "field_clipboard", "the fields' clipboard, shared by every field"},
    {"src/screen/frame.cpp", "frame_stack", "the frames and the text cursor"},
    {"src/screen/scheme.cpp", "scheme", "the colour scheme in use"},
    {"src/screen/setup.cpp", "screen", "whether the screen is open or handed over"},
    {"src/screen/video.cpp", "video_cells", "the screen's cells, drawn into everywhere"},
    {"src/screen/video.cpp", "current_cursor_shape",
     "the cursor shape, saved and restored by windows and hand-overs"},
    {"src/screen/video.cpp", "video", "the cursor and flushing state"},
    {"src/screen/window.cpp", "windows", "the window stack"},
    {"src/ui/desk.cpp", "desk", "the desk's one state record"},
    {"src/ui/dispatch.cpp", "running",
     "which commands are running, so that none runs inside itself"},
};

// Returns the whole file, newlines included, because declarations, comments and raw strings cross
// lines and the scanner counts newlines to report a position. A file that cannot be opened gives
// an empty string.
std::string text_of(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Layers, NoModuleGainsAMutableGlobalOutsideTheList) {
    const fs::path src = fs::path(WYNDRELL_SOURCE_DIR) / "src";
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path p = entry.path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        // Taken relative to the parent of src, so that the path starts with src/ as in the list.
        // Files directly in src are scanned too, unlike in the include test.
        const std::string file = fs::relative(p, src.parent_path()).string();
        for (const MutableGlobal& g : find_mutable_globals(text_of(p))) {
            seen.push_back({file, g.name});
            const bool allowed = std::any_of(
                std::begin(ALLOWED_GLOBALS), std::end(ALLOWED_GLOBALS),
                [&](const AllowedGlobal& a) { return file == a.file && g.name == a.name; });
            EXPECT_TRUE(allowed)
                << file << ":" << g.line << ": " << g.name
                << " is a new mutable global: pass it, or put it in its module's state";
        }
    }
    // Without this pass an entry would outlive its variable and silently allow a later one of the
    // same name.
    for (const AllowedGlobal& a : ALLOWED_GLOBALS) {
        const bool present = std::count(seen.begin(), seen.end(),
                                        std::make_pair(std::string(a.file), std::string(a.name)));
        EXPECT_TRUE(present) << a.file << ": " << a.name << " is gone: take it off the list";
    }
}

// The scanner must see through the shapes the code takes.
TEST(Layers, TheGlobalsScannerTellsChangeableFromConstant) {
    // The lines stand for rules of the scanner: the two pointers show which const counts, function
    // and defined that a parameter list makes no variable, Record that members are left out. A new
    // shape needs a line here and, if changeable, its name in expected.
    const char* source = R"(#include <x>
namespace {
int plain = 0, second;
const int fixed = 1;
constexpr int known = 2;
const char* moving_text = "a";
const char* const fixed_text = "b";
std::vector<const char*> names;
const std::vector<int> table = {1, 2};
void (*steps[4])();
struct sigaction saved;
struct Record { int inside; } ;
enum Kind { A, B };
using Alias = int;
int function(int x = 3);
int defined(int y) { static int calls = 0; static const int limit = 9; return y; }
std::map<int, int> pairs;
auto lambda = [](int z) { return z; };
} // namespace
extern int elsewhere;
int Record::counter = 0;
)";
    std::vector<std::string> names;
    for (const MutableGlobal& g : find_mutable_globals(source))
        names.push_back(g.name + (g.local ? "(local)" : ""));
    // The order is that of the source, and the comparison depends on it. lambda is listed because
    // its declaration has no const; limit is absent for its const, and elsewhere because of its
    // extern.
    const std::vector<std::string> expected = {"plain",  "second",         "moving_text",  "names",
                                               "steps",  "saved",          "calls(local)", "pairs",
                                               "lambda", "Record::counter"};
    EXPECT_EQ(names, expected);
}
