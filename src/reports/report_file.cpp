#include "reports/report_file.h"

#include <cstdio>
#include <cstring>

#include "core/line_file.h"
#include "core/search_path.h"

namespace {

const ReportViewers* installed = nullptr;

} // namespace

const ReportViewers* report_viewers_install(const ReportViewers* viewers) {
    const ReportViewers* previous = installed;
    installed = viewers;
    return previous;
}

bool report_begin(ReportFile* report, int slot, const char* name) {
    if (!report || !name) return false;
    report->stream = nullptr;
    report->path.clear();
    // The viewer removes its file when it closes, so it goes before the new
    // file of the same name is made.
    if (installed && installed->close) installed->close(slot);
    std::string path = name;
    if (!scratch_file_path(&path)) return false;
    FILE* stream = std::fopen(path.c_str(), "we");
    if (!stream) {
        std::remove(path.c_str());
        return false;
    }
    report->stream = stream;
    report->path = path;
    return true;
}

// The same line as append_plain_line writes, without its seek to the end:
// a report is written front to back, and a seek on every line would cost a
// write to the disk for each.
void report_line(ReportFile* report, const std::string& text, bool marked) {
    if (!report || !report->stream) return;
    if (marked) std::fputc(LINE_MARKER, report->stream);
    std::fwrite(text.data(), 1, text.size(), report->stream);
    std::fputc('\n', report->stream);
}

ReportOutcome report_end(ReportFile* report, bool complete) {
    if (!report || !report->stream) return REPORT_FAILED;
    // A full disk must not pass for a finished listing.
    const bool written = !std::ferror(report->stream);
    const bool closed = std::fclose(report->stream) == 0;
    report->stream = nullptr;
    if (complete && written && closed) return REPORT_WRITTEN;
    std::remove(report->path.c_str());
    return complete ? REPORT_FAILED : REPORT_STOPPED;
}

bool report_show(int slot, const std::string& path) {
    if (!installed || !installed->open) return true;
    return installed->open(slot, path);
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
