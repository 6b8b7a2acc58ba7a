// Printing the top viewer through the print command, page by page.
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "core/line_file.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/viewer_state.h"

namespace {

// The smallest page either way: at 10 lines, a header of 4 and a footer of 4 still leave 2 lines
// for text.
constexpr int LAYOUT_MIN = 10;

// Lays lines out on pages: a header, the text in pieces no wider than the
// page, the footer with the page number, each page exactly as long as set.
class PageWriter {
  public:
    using Emit = std::function<bool(const std::string& line)>;
    PageWriter(const PageSetup& s, Emit emit)
        : settings_(s), emit_(std::move(emit)), length_(std::max(s.lines_per_page, LAYOUT_MIN)),
          width_(std::max(s.columns, LAYOUT_MIN)), footer_(s.page_numbers ? 4 : 3) {}

    // An empty line still makes one piece, so it keeps its place on the page. A text of 160
    // characters at width 80 makes two pieces and no empty third.
    bool text_line(const std::string& text) {
        size_t at = 0;
        do {
            if (!piece(text.substr(at, size_t(width_)))) return false;
            at += size_t(width_);
        } while (at < text.size());
        return true;
    }

    // Fills the last page with blank lines down to its footer, so the printout ends on a page
    // boundary.
    bool finish() {
        while (line_ <= length_ - footer_)
            if (!put("")) return false;
        return footer();
    }

  private:
    bool put(const std::string& text) {
        ++line_;
        return emit_(text);
    }
    bool header() {
        if (!put("") || !put("")) return false;
        if (!settings_.header.empty()) {
            // A header of 10 characters on 80 columns gets 40 - 5 = 35 blanks before it; one wider
            // than the page gets none and is cut below.
            const int blanks = std::max(width_ / 2 - int(settings_.header.size()) / 2, 0);
            const std::string centred = std::string(size_t(blanks), ' ') + settings_.header;
            if (!put(centred.substr(0, size_t(width_)))) return false;
        }
        return put("");
    }
    bool footer() {
        if (!put("")) return false;
        if (settings_.page_numbers && !put(std::string(size_t(std::max(width_ / 2 - 3, 0)), ' ') +
                                           "- " + std::to_string(page_) + " -"))
            return false;
        if (!put("") || !put("")) return false;
        ++page_;
        line_ = 1;
        return true;
    }
    bool piece(const std::string& text) {
        if (line_ > length_ - footer_ && !footer()) return false;
        if (line_ == 1 && !header()) return false;
        return put(text);
    }

    PageSetup settings_;
    Emit emit_;
    int length_, width_, footer_;
    // line_ is the line to be written next, from 1; at 1 the page still lacks its header.
    int line_ = 1, page_ = 1;
};

// Every line of the file through the writer; false when the file cannot be
// read, the writer fails or `going_on` says stop.
bool lay_out(const std::string& path, bool utf8, const PageWriter::Emit& emit,
             const std::function<bool()>& going_on) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return false;
    LineFile file;
    line_file_init(&file, f);
    PageWriter writer(desk.page_setup, [&](const std::string& line) {
        return emit(utf8 ? line : cp437_text_to_utf8(line));
    });
    char buffer[LINE_READ_MAX + 1];
    bool ok = true;
    // going_on is asked before each line is written; after a stop or a failure neither the
    // remaining lines nor the closing footer are sent.
    while (ok && read_line(buffer, sizeof buffer, &file))
        ok = going_on() && writer.text_line(buffer);
    ok = ok && !std::ferror(f) && writer.finish();
    std::fclose(f);
    return ok;
}

// A pipe may take only part of the text at a time, so the rest is offered again; a write
// interrupted by a signal is repeated.
bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The print command: $WYNDRELL_PRINT as a command line, else lp, else lpr.
bool start_printer(int* input, pid_t* pid, std::string* name) {
    const char* chosen = std::getenv("WYNDRELL_PRINT");
    std::vector<std::vector<std::string>> candidates;
    // A variable set but empty counts as unset. One that cannot be split fails here, without
    // falling back to lp.
    if (chosen && *chosen) {
        std::vector<std::string> words;
        if (!split_command_line(chosen, &words)) return false;
        candidates.push_back(words);
    } else {
        candidates = {{"lp"}, {"lpr"}};
    }
    // The name is set before each try, so when none starts, the caller's warning names the last
    // one tried.
    for (const auto& words : candidates) {
        *name = words[0];
        if (spawn_with_input(words, input, pid)) return true;
    }
    return false;
}

} // namespace

std::string print_layout(const std::string& path) {
    std::string out;
    lay_out(
        path, false,
        [&](const std::string& line) {
            out += line;
            out += '\n';
            return true;
        },
        [] { return true; });
    return out;
}

void print_top_viewer() {
    close_notice();
    Viewer* v = top_viewer();
    if (!v) return;
    if (!desk.page_setup.dialog_run) page_setup_dialog();
    hold_print_setup();
    show_notice(Msg::printing_started);
    int input = -1;
    pid_t pid = 0;
    std::string command;
    bool stopped = false, printed = false;
    if (start_printer(&input, &pid, &command)) {
        const bool all = lay_out(
            viewer_text_path(*v), v->utf8,
            [&](const std::string& line) { return write_all(input, line + "\n"); },
            [&] {
                if (!keep_going()) stopped = true;
                return !stopped;
            });
        // A print command reading to the end of its input sees that end only once this is closed,
        // so it must come before the wait.
        close(input);
        int status = 0;
        // The wait stands first in the condition, so the program is waited for even when the
        // layout failed or was stopped.
        printed = wait_program(pid, &status) && status == 0 && all;
    }
    if (printed) {
        show_notice(Msg::printing_finished);
    } else {
        close_notice();
        // A stop through keep_going is no failure and gets no warning.
        if (!stopped)
            show_warning(Msg::print_failed, command.empty() ? std::string("lp") : command);
    }
    release_print_setup();
}
