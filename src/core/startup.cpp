/*
 * Takes the program from its command line to a chosen knowledge base and located companion files,
 * and ends it in order. The stages depend on each other: startup_begin sets the directories that
 * the searches use, startup_find_companions sets msg_path, and with that set the second
 * memory_panic_prepare, in startup_services, can look up its text. At the end shutdown runs the
 * steps that shutdown_add_step collected.
 */
#include "core/startup.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/msg.h"
#include "core/pool.h"
#include "core/resource.h"
#include "core/search_path.h"
#include "platform/cleanup.h"
#include "platform/paths.h"

StartupChoices startup_choices;

namespace {

constexpr int MAX_SHUTDOWN_STEPS = 16;
struct Shutdown {
    void (*steps[MAX_SHUTDOWN_STEPS])() = {};
    int count = 0;
    bool running = false;
};
Shutdown shutdown_work;

bool is_mono_option(const std::string& a) {
    // Options that merely begin with -B or -b count too, such as -bw, while the slash form must
    // match exactly, so that /base/pets.kb stays a file name.
    return (a.size() >= 2 && a[0] == '-' && (a[1] == 'B' || a[1] == 'b')) || a == "--mono" ||
           a == "/B" || a == "/b";
}

struct KbTry {
    std::string path;
};

// Suffixes are tried within one directory before the search moves on, so pets.kbs in an earlier
// directory beats pets.kb in a later one. The path is returned through the context because
// find_on_search_path would report the candidate without its suffix.
bool try_kb(const std::string& candidate, void* context) {
    KbTry* t = static_cast<KbTry*>(context);
    if (file_exists(candidate)) {
        t->path = candidate;
        return true;
    }
    // With no suffix given, a .kb is taken before a knowledge base's text.
    for (const char* suffix : {".kb", ".kbs"})
        if (file_exists(candidate + suffix)) {
            t->path = candidate + suffix;
            return true;
        }
    return false;
}

bool companion_readable(const std::string& path, void*) {
    return file_readable(path);
}

} // namespace

void parse_command_line(int argc, const char* const* argv, CommandLine* out) {
    if (!out) return;
    *out = CommandLine();
    for (int i = 1; i < argc && argv; ++i) {
        if (!argv[i]) continue;
        const std::string a = argv[i];
        out->arguments.push_back(a);
        if (is_mono_option(a))
            out->mono = true;
        else if (a == "--no-mouse")
            out->no_mouse = true;
        else if (!a.empty() && a[0] == '-')
            out->other_options.push_back(a);
        else if (!a.empty())
            out->kb_names.push_back(a);
    }
}

bool find_knowledge_base(const std::string& name, std::string* path) {
    KbTry t;
    if (!find_on_search_path(name, false, try_kb, &t, nullptr)) return false;
    if (path) *path = t.path;
    return true;
}

void choose_startup_kb(const std::vector<std::string>& names) {
    startup_choices.kb_path.clear();
    startup_choices.kb_missing.clear();
    for (const std::string& name : names) {
        std::string path;
        // The last name that is found wins: of a, b and c with only a and b found, b is chosen. A
        // missing name is reported only when none was found.
        if (find_knowledge_base(name, &path)) startup_choices.kb_path = path;
    }
    if (startup_choices.kb_path.empty() && !names.empty())
        startup_choices.kb_missing = names.back();
}

void startup_begin(int argc, const char* const* argv, CommandLine* command_line) {
    memory_panic_prepare();
    // Only character handling follows the user's locale; numbers keep the C format with its
    // decimal point.
    std::setlocale(LC_CTYPE, "");
    start_dir = working_directory();
    program_dir = executable_directory(argc > 0 && argv ? argv[0] : nullptr);
    CommandLine local;
    CommandLine* cl = command_line ? command_line : &local;
    parse_command_line(argc, argv, cl);
    startup_choices.mono = cl->mono;
    startup_choices.no_mouse = cl->no_mouse;
    choose_startup_kb(cl->kb_names);
}

std::string locate_companion_files() {
    // Both searches run before the result is judged, so that one message can name both files.
    const bool have_msg =
        find_on_search_path("wyndrell.msg", false, companion_readable, nullptr, &msg_path);
    const bool have_res =
        find_on_search_path("wyndrell.res", false, companion_readable, nullptr, &res_path);
    if (have_msg && have_res) return std::string();
    // Built in: without the catalogue there is no other text to show.
    std::string text = "The following required file(s) could not be found or opened for\n"
                       "reading.\n"
                       "\n";
    if (!have_msg) text += "wyndrell.msg\n";
    if (!have_res) text += "wyndrell.res\n";
    text += "\nDirectories searched:\n";
    std::string dir;
    for (int k = 1; search_directory(k, &dir); ++k)
        text += "  " + (dir.empty() ? working_directory() : dir) + "\n";
    return text;
}

void startup_find_companions() {
    const std::string missing = locate_companion_files();
    if (missing.empty()) return;
    std::fputs(missing.c_str(), stderr);
    std::exit(255);
}

bool startup_services(bool handle_interrupt) {
    cleanup_install_signals(handle_interrupt);
    memory_panic_prepare();
    return scratch_dir_create();
}

bool shutdown_add_step(void (*step)()) {
    if (!step || shutdown_work.count == MAX_SHUTDOWN_STEPS) return false;
    shutdown_work.steps[shutdown_work.count++] = step;
    return true;
}

void shutdown(int status) {
    // A step that itself calls shutdown does not start the work over but goes on to the flush and
    // the exit.
    if (!shutdown_work.running) {
        shutdown_work.running = true;
        // The step added last runs first, so it can still use what earlier steps will take down.
        for (int i = shutdown_work.count - 1; i >= 0; --i)
            shutdown_work.steps[i]();
        msg_cache_reset();
        cleanup_run();
    }
    // _exit neither flushes buffered output nor runs exit handlers, so the streams are flushed
    // here first.
    std::fflush(nullptr);
    _exit(status);
}
