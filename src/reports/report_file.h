// The scratch files that listings and the status report are written to, and
// the viewers that show them.
#pragma once

#include <cstdio>
#include <string>

// Viewer slots of the reports.
enum ReportSlot : int {
    VIEWER_STATUS = 0,
    VIEWER_RULES = 1,
    VIEWER_OBJECTS = 2,
    VIEWER_WORDS = 3,
    VIEWER_GOALS = 4,
    VIEWER_CHECK = 10,
};

// How a report reaches the screen: the viewer windows give this table
// through the services record. Without viewers (operations null) a report
// is written and left in its scratch file, which is what the
// non-interactive mode reads.
struct ReportViewers {
    void (*close)(void* context, int slot) = nullptr;
    // Shows the file (by its full path) in the slot; false when it cannot.
    bool (*open)(void* context, int slot, const std::string& path) = nullptr;
};
// The table without viewers.
extern const ReportViewers NO_REPORT_VIEWERS;

// How writing a report ended.
enum ReportOutcome : int {
    REPORT_WRITTEN = 0,
    REPORT_STOPPED = 1, // the user stopped it; the file was removed
    REPORT_FAILED = 2,  // the file could not be made or written
};

// A report being written: its stream and the scratch file's full path.
struct ReportFile {
    FILE* stream;
    std::string path;
    int error = 0; // the reason the first failed write gave
};

// Closes the slot's viewer, makes the scratch file `name` and opens it for
// writing. False when either fails; nothing is left open then.
bool report_begin(ReportFile* report, int slot, const char* name);
// Appends one line (the marker in front when marked).
void report_line(ReportFile* report, const std::string& text, bool marked = false);
// Closes the file. When it is not complete (the user stopped the work) or
// writing failed, the file is removed.
ReportOutcome report_end(ReportFile* report, bool complete);
// The warning that the last report could not be made or written: its
// scratch file and the system's reason, as a failed save says them.
void report_failure_warning();
// Shows a finished report in its viewer; true when shown, or when no viewer
// is installed.
bool report_show(int slot, const std::string& path);

// Copies a report file to the stream line by line without markers; false
// when the file cannot be read or the stream fails.
bool copy_report(const std::string& path, FILE* out);
