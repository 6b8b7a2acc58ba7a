#include "kbfile/damaged_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "model/kb.h"
#include "platform/safe_save.h"

namespace {

// The file by its identity, so that any name of it counts and a save that
// put a new file in its place ends the matter.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};
FileIdentity damaged;

bool identity_of(const std::string& path, FileIdentity* id) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id->known = true;
    id->device = st.st_dev;
    id->inode = st.st_ino;
    return true;
}

} // namespace

void damaged_file_remember(const std::string& path) {
    damaged = FileIdentity{};
    identity_of(path, &damaged);
}

bool damaged_file_is(const std::string& path) {
    // A fresh knowledge base clears the flag: the damage belongs to the
    // load that found it.
    FileIdentity id;
    return kb.missing_references && damaged.known && identity_of(path, &id) &&
           id.device == damaged.device && id.inode == damaged.inode;
}

std::string damaged_file_backup_name(const std::string& path) {
    return path + "~";
}

bool damaged_file_keep(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    SafeSave copy;
    if (!safe_save_begin(&copy, damaged_file_backup_name(path), "wb")) {
        const int error = errno;
        std::fclose(in);
        errno = error;
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        ok = std::fwrite(buffer, 1, n, copy.stream) == n;
    ok = ok && !std::ferror(in);
    const int error = errno;
    std::fclose(in);
    if (!ok) {
        safe_save_abort(&copy);
        errno = error ? error : EIO;
        return false;
    }
    return safe_save_commit(&copy);
}
