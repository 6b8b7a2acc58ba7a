#include <cstdio>
#include <new>

#include "batch/batch.h"
#include "batch/guest_commands.h"
#include "core/msg.h"
#include "core/pool.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "editors/editors.h"
#include "external/external_install.h"
#include "external/guests_install.h"
#include "model/list.h"
#include "model/words.h"
#include "platform/memory.h"
#include "platform/terminal_backend.h"
#include "reports/check_listing.h"
#include "reports/explain_report.h"
#include "reports/listings.h"
#include "reports/report_file.h"
#include "reports/status_report.h"
#include "reports/why_report.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "serve/serve.h"
#include "ui/desk_start.h"
#include "ui/dispatch.h"
#include "ui/explain_view.h"
#include "ui/question.h"
#include "ui/viewer.h"

namespace {

// The listings and the status report are written by a module the
// non-interactive mode shares, so the screen's viewers and the commands
// that show them are joined to it here.
bool open_report(int slot, const std::string& path) {
    return viewer_open(slot, path) != 0;
}
const ReportViewers SCREEN_VIEWERS = {viewer_close, open_report};

bool write_why(const List* in_progress, std::string* path) {
    const ReportOutcome made = make_why_file(in_progress, path);
    if (made == REPORT_FAILED) report_failure_warning();
    return made == REPORT_WRITTEN;
}

bool write_explanation(const Attribute* attribute, bool why_not, std::string* path) {
    return make_explain_file(attribute, why_not, path) == REPORT_WRITTEN;
}

void install_reports() {
    report_viewers_install(&SCREEN_VIEWERS);
    why_writer_install(write_why);
    explain_writer_install(write_explanation);
    command_install(7, {rule_listing, nullptr});
    command_install(8, {object_listing, nullptr});
    command_install(9, {word_listing, nullptr});
    command_install(24, {status_report, nullptr});
    command_install(29, {goal_listing, nullptr});
    command_install(COMMAND_CHECK, {check_listing, nullptr});
}

} // namespace

int main(int argc, char** argv) {
    stack_mark_base();
    CommandLine command_line;
    startup_begin(argc, argv, &command_line);
    // The help and the version are built in: they need no companion file.
    if (serve_print_information(command_line.arguments)) shutdown(BATCH_OK);
    if (batch_print_information(command_line.arguments)) shutdown(BATCH_OK);
    startup_find_companions();
    lists_init();
    // A file a knowledge base names is looked for under its synonyms too.
    synonym_names_install(word_synonym_names);
    if (serve_requested(command_line.arguments)) {
        startup_services(false);
        shutdown(serve_main(command_line.arguments));
    }
    if (batch_requested(command_line.arguments)) {
        startup_services(false);
        guest_batch_install();
        // A refused allocation takes the memory panic through the
        // new-handler; an array size that cannot be had throws instead, on
        // the screen as here.
        try {
            shutdown(batch_main(command_line.arguments));
        } catch (const std::bad_alloc&) {
            memory_panic();
        }
    }
    // The screen takes no option it does not know, as the non-interactive
    // mode takes none.
    if (!command_line.other_options.empty()) {
        std::fprintf(stderr, "wyndrell: %s\n", msg(2052, command_line.other_options[0]).c_str());
        shutdown(BATCH_USAGE);
    }
    startup_services(true);
    use_display(&terminal_backend);
    ui_install();
    editors_install();
    external_install();
    guests_screen_install();
    install_reports();
    if (!screen_startup()) {
        std::fprintf(stderr, "wyndrell: %s\n", msg(MSG_NO_TERMINAL).c_str());
        shutdown(2);
    }
    take_panic_reserve();
    if (!init_screen(startup_choices.mono)) shutdown(2);
    try {
        desk_main();
    } catch (const std::bad_alloc&) {
        memory_panic();
    }
}
