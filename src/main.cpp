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
    startup_services(true);
    take_panic_reserve();
    shutdown(0);
}
