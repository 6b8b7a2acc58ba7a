#include <new>

#include "batch/batch.h"
#include "core/pool.h"
#include "core/startup.h"
#include "model/list.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
    stack_mark_base();
    CommandLine command_line;
    startup_begin(argc, argv, &command_line);
    startup_find_companions();
    lists_init();
    if (batch_requested(command_line.arguments)) {
        startup_services(false);
        // A refused allocation takes the memory panic through the
        // new-handler; an array size that cannot be had throws instead.
        try {
            shutdown(batch_main(command_line.arguments));
        } catch (const std::bad_alloc&) {
            memory_panic();
        }
    }
    startup_services(true);
    take_panic_reserve();
    shutdown(0);
}
