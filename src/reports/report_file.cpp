#include "reports/report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/line_file.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "model/dialogs.h"
#include "platform/services.h"

namespace {

const ReportViewers* viewers() {
    return services_need(services().report_viewers, "report_viewers");
}
void* viewers_context() {
    return services().report_viewers.context;
}

// The last report that failed: its file and the reason.
// The last report that could not be made or written, and why.
struct Failure {
    std::string path;
    int error = 0;
};
Failure failure;

void failed(const std::string& path, int error) {
    failure.path = path;
    failure.error = error ? error : EIO;
}

} // namespace

void report_failure_warning() {
    dialog_warning(Msg::scratch_not_written, failure.path,
                   std::string(std::strerror(failure.error)));
}

const ReportViewers NO_REPORT_VIEWERS = {.close = nullptr, .open = nullptr};

bool report_begin(ReportFile* report, int slot, const char* name) {
    if (!report || !name) return false;
    report->stream = nullptr;
    report->path.clear();
    // The viewer removes its file when it closes, so it goes before the new
    // file of the same name is made.
    if (const ReportViewers* v = viewers(); v && v->close) v->close(viewers_context(), slot);
    std::string path = name;
    errno = 0;
    if (!scratch_file_path(&path)) {
        failed(path, errno);
        return false;
    }
    FILE* stream = std::fopen(path.c_str(), "we");
    if (!stream) {
        failed(path, errno);
        std::remove(path.c_str());
        return false;
    }
    report->stream = stream;
    report->path = path;
    report->error = 0;
    return true;
}

// Written front to back, without append_plain_line's seek to the end: a
// seek on every line would cost a write to the disk for each.
void report_line(ReportFile* report, const std::string& text, bool marked) {
    if (!report || !report->stream) return;
    put_line(report->stream, marked, text);
    if (!report->error && std::ferror(report->stream)) report->error = errno ? errno : EIO;
}

ReportOutcome report_end(ReportFile* report, bool complete) {
    if (!report || !report->stream) return REPORT_FAILED;
    // A full disk must not pass for a finished listing.
    const bool written = !std::ferror(report->stream);
    errno = 0;
    const bool closed = std::fclose(report->stream) == 0;
    if (!closed && !report->error) report->error = errno;
    report->stream = nullptr;
    if (complete && written && closed) return REPORT_WRITTEN;
    if (complete) failed(report->path, report->error);
    std::remove(report->path.c_str());
    return complete ? REPORT_FAILED : REPORT_STOPPED;
}

bool report_show(int slot, const std::string& path) {
    const ReportViewers* v = viewers();
    if (!v || !v->open) return true;
    return v->open(viewers_context(), slot, path);
}

bool copy_report(const std::string& path, FILE* out) {
    if (!out) return false;
    FILE* in = std::fopen(path.c_str(), "re");
    if (!in) return false;
    char buffer[4096];
    bool line_start = true;
    while (std::fgets(buffer, sizeof buffer, in)) {
        const char* text = buffer;
        if (line_start && *text == LINE_MARKER) ++text;
        std::fputs(text, out);
        const size_t n = std::strlen(buffer);
        line_start = n > 0 && buffer[n - 1] == '\n';
    }
    const bool read_ok = !std::ferror(in);
    std::fclose(in);
    return read_ok && std::fflush(out) == 0 && !std::ferror(out);
}
