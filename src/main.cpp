#include <cstdio>
#include <new>

#include "batch/batch.h"
#include "batch/batch_services.h"
#include "core/msg.h"
#include "core/pool.h"
#include "core/startup.h"
#include "external/screen_services.h"
#include "model/list.h"
#include "platform/memory.h"
#include "platform/services.h"
#include "platform/terminal_backend.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "serve/serve.h"
#include "ui/desk_start.h"

int main(int argc, char** argv) {
    stack_mark_base();
    CommandLine command_line;
    startup_begin(argc, argv, &command_line);
    // The help and the version are built in: they need no companion file.
    if (serve_print_information(command_line.arguments)) shutdown(BATCH_OK);
    if (batch_print_information(command_line.arguments)) shutdown(BATCH_OK);
    startup_find_companions();
    lists_init();
    if (serve_requested(command_line.arguments)) {
        services_use(batch_services());
        startup_services(false);
        shutdown(serve_main(command_line.arguments));
    }
    if (batch_requested(command_line.arguments)) {
        services_use(batch_services());
        startup_services(false);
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
        std::fprintf(stderr, "wyndrell: %s\n",
                     msg(Msg::unknown_option, command_line.other_options[0]).c_str());
        shutdown(BATCH_USAGE);
    }
    // The tables live as long as the program: shutdown ends it from inside
    // desk_main, never returning here.
    ScreenTables tables;
    Services record;
    screen_services(&tables, &record);
    services_use(record);
    startup_services(true);
    use_display(&terminal_backend);
    if (!screen_startup()) {
        std::fprintf(stderr, "wyndrell: %s\n", msg(Msg::no_terminal).c_str());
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
