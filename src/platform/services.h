// The services record: every operation the upper layers give the lower
// ones, each with the context it works on. The screen and the
// non-interactive mode each build one record (external/screen_services.h,
// batch/batch_services.h); the lower modules reach it through services().
// The seam tables belong to the modules that call them and are named here
// only by declaration, so this, the lowest module, knows none of them.
#pragma once

struct MemoryPanic;      // core/pool.h
struct SynonymLookup;    // core/search_path.h
struct ProgramScreen;    // platform/process.h
struct KbClosing;        // model/kb.h
struct KbDialogs;        // model/dialogs.h
struct ConsultationIO;   // engine/consult_io.h
struct ExternalFunction; // engine/eval.h
struct ProgressDisplay;  // engine/progress.h
struct GuestHooks;       // engine/guest_run.h
struct KbFileHooks;      // kbfile/file_commands.h
struct ReportViewers;    // reports/report_file.h
struct ScreenSteps;      // screen/window.h
struct ReportWriters;    // ui/report_writers.h
struct CommandTable;     // ui/dispatch.h
struct MenuOperations;   // ui/menus.h

// A constant table of operations and the context each of them is given.
template <class Table> struct Seam {
    const Table* ops = nullptr;
    void* context = nullptr;
};

// The seams every mode fills come first; the last four only the screen's
// modules call, and the non-interactive mode, which links none of them,
// leaves them empty.
struct Services {
    Seam<MemoryPanic> memory_panic = {};
    Seam<SynonymLookup> synonyms = {};
    Seam<ProgramScreen> program_screen = {};
    Seam<KbClosing> kb_closing = {};
    Seam<KbDialogs> dialogs = {};
    Seam<ConsultationIO> consultation = {};
    Seam<ExternalFunction> external_function = {};
    Seam<ProgressDisplay> progress = {};
    Seam<GuestHooks> guest_hooks = {};
    Seam<KbFileHooks> kb_file = {};
    Seam<ReportViewers> report_viewers = {};
    Seam<ScreenSteps> screen_steps = {};
    Seam<ReportWriters> report_writers = {};
    Seam<CommandTable> commands = {};
    Seam<MenuOperations> menu_operations = {};
};

// The record in force (inline: the engine asks for it at every step).
namespace services_detail {
extern Services current;
}
inline const Services& services() {
    return services_detail::current;
}
// Makes the record the one in force for the rest of the run (start-up), or
// until the scope around it ends.
void services_use(const Services& record);
// The record in force with one seam changed.
template <class Table>
Services services_with(Seam<Table> Services::*seam, const Table* ops, void* context = nullptr) {
    Services record = services();
    record.*seam = {ops, context};
    return record;
}
// The name of the first seam the record leaves empty, or null when every
// one is filled (those of the screen only when `screen`).
const char* services_first_missing(const Services& record, bool screen);

// A seam that nothing filled is a fault of the wiring: a debug build stops
// there naming it. A release build goes on as with a table whose
// operations are all empty, which each caller handles.
[[noreturn]] void services_missing(const char* seam);
template <class Table> const Table* services_need(const Seam<Table>& seam, const char* name) {
#ifndef NDEBUG
    if (!seam.ops) services_missing(name);
#else
    (void)name;
#endif
    return seam.ops;
}

// Puts a whole record in force for the life of the scope and the previous
// one back afterwards (tests, and a mode that changes a seam for a while).
struct ServicesScope {
    explicit ServicesScope(const Services& record);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;
    Services saved;
};
