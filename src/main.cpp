#include "batch/batch.h"
#include "core/pool.h"
#include "core/startup.h"
#include "model/list.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
    stack_mark_base();
    CommandLine command_line;
    startup_begin(argc, argv, &command_line);
    // The help and the version are built in: they need no companion file.
    if (batch_print_information(command_line.arguments)) shutdown(BATCH_OK);
    startup_find_companions();
    lists_init();
    if (batch_requested(command_line.arguments)) {
        startup_services(false);
        shutdown(batch_main(command_line.arguments));
    }
    startup_services(true);
    take_panic_reserve();
    shutdown(0);
}
