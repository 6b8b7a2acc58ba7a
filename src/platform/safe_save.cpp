#include "platform/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool safe_save_begin(SafeSave* save, const std::string& path, const char* mode) {
    if (!save) return false;
    save->stream = nullptr;
    save->path = path;
    save->temp_path.clear();
    if (path.empty()) return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones under the user's umask.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    save->stream = fdopen(fd, mode && mode[0] == 'w' ? mode : "w");
    if (!save->stream) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    save->temp_path = temp;
    return true;
}

bool safe_save_commit(SafeSave* save) {
    if (!save || !save->stream) return false;
    bool ok = std::fflush(save->stream) == 0 && !std::ferror(save->stream);
    ok = ok && fsync(fileno(save->stream)) == 0;
    ok = std::fclose(save->stream) == 0 && ok;
    save->stream = nullptr;
    ok = ok && std::rename(save->temp_path.c_str(), save->path.c_str()) == 0;
    if (!ok) unlink(save->temp_path.c_str());
    save->temp_path.clear();
    return ok;
}

void safe_save_abort(SafeSave* save) {
    if (!save) return;
    if (save->stream) std::fclose(save->stream);
    save->stream = nullptr;
    if (!save->temp_path.empty()) unlink(save->temp_path.c_str());
    save->temp_path.clear();
}
