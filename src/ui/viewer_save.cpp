// Saving the top viewer's text to a file the user names.
#include <sys/stat.h>

#include "core/line_file.h"
#include "model/dialogs.h"
#include "platform/cp437.h"
#include "platform/safe_save.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/viewer_state.h"

namespace {

// Compares device and inode, so a link or another spelling of the path is recognised. A file that
// does not exist yet fails stat and counts as different, which lets a new name through.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Every line without its marker, in UTF-8, through a safe save.
bool copy_as_text(const Viewer& v, const std::string& target) {
    FILE* in = std::fopen(viewer_text_path(v).c_str(), "re");
    if (!in) return false;
    LineFile file;
    line_file_init(&file, in);
    SafeSave out;
    if (!safe_save_begin(&out, target, "w")) {
        std::fclose(in);
        return false;
    }
    char buffer[LINE_READ_MAX + 1];
    while (read_line(buffer, sizeof buffer, &file)) {
        const std::string line = v.utf8 ? std::string(buffer) : cp437_text_to_utf8(buffer);
        std::fputs(line.c_str(), out.stream);
        std::fputc('\n', out.stream);
    }
    // The end of the reading loop may also mean a read error, and it must be asked for before the
    // stream is closed. A copy cut short is then aborted, never committed.
    const bool read_ok = !std::ferror(in);
    std::fclose(in);
    if (!read_ok) {
        safe_save_abort(&out);
        return false;
    }
    return safe_save_commit(&out);
}

} // namespace

bool save_text_available() {
    const KbDialogs* d = kb_dialogs();
    return d && d->ask_file_name;
}

void save_top_viewer() {
    close_notice();
    Viewer* v = top_viewer();
    if (!v) return;
    std::string path;
    if (!dialog_ask_file_name(" Enter File Name ", FILE_KIND_ANY, &path)) return;
    // The target may be neither the file on show nor, for a wrapped viewer, the user's file behind
    // it: the first backs the open viewer, the second is what the copy reads.
    if (same_file(path, v->path) || same_file(path, viewer_text_path(*v))) {
        show_warning(Msg::viewer_save_over_shown);
        return;
    }
    hold_print_setup();
    const bool saved = copy_as_text(*v, path);
    release_print_setup();
    if (saved)
        show_notice(Msg::text_saved, path);
    else
        show_warning(Msg::text_not_saved, path);
}
