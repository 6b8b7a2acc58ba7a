/*
 * Holds the one record in force and swaps it by whole-struct copy, so a caller's record may go
 * away afterwards, though the tables and contexts it points to must outlive their use.
 */
#include "platform/services.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Empty until start-up puts the mode's record in force.
Services services_detail::current;

using services_detail::current;

void services_use(const Services& record) {
    current = record;
}

const char* services_first_missing(const Services& s, bool screen) {
    const struct {
        const void* ops;
        const char* name;
    } seams[] = {
        {s.memory_panic.ops, "memory_panic"},
        {s.synonyms.ops, "synonyms"},
        {s.program_screen.ops, "program_screen"},
        {s.kb_closing.ops, "kb_closing"},
        {s.dialogs.ops, "dialogs"},
        {s.consultation.ops, "consultation"},
        {s.external_function.ops, "external_function"},
        {s.progress.ops, "progress"},
        {s.guest_hooks.ops, "guest_hooks"},
        {s.kb_file.ops, "kb_file"},
        {s.report_viewers.ops, "report_viewers"},
        {s.screen_steps.ops, "screen_steps"},
        {s.report_writers.ops, "report_writers"},
        {s.commands.ops, "commands"},
        {s.menu_operations.ops, "menu_operations"},
    };
    // A Seam is two pointers whatever its table, so Seam<int> serves as the unit of size; this
    // catches a missing row, not a repeated or misplaced one.
    static_assert(sizeof seams / sizeof seams[0] == sizeof(Services) / sizeof(Seam<int>),
                  "every seam of the record is checked");
    constexpr size_t SCREEN_ONLY = 4;
    // Without the screen 15 - 4 = 11 rows are checked, ending at report_viewers, so the screen's
    // rows must stay last.
    const size_t checked = sizeof seams / sizeof seams[0] - (screen ? 0 : SCREEN_ONLY);
    for (size_t i = 0; i < checked; ++i)
        if (!seams[i].ops) return seams[i].name;
    return nullptr;
}

void services_missing(const char* seam) {
    std::fprintf(stderr, "wyndrell: the services record has no %s\n", seam);
    std::abort();
}

ServicesScope::ServicesScope(const Services& record) : saved(current) {
    current = record;
}

// Also undoes any services_use made inside the scope; nested scopes must end innermost first.
ServicesScope::~ServicesScope() {
    current = saved;
}
