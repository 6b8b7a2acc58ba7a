/*
 * Lists a directory and sorts its entries into files, directories and others. read_directory walks
 * the entries, entry_type settles the type of each, and status_of turns the errno of a failed open
 * or read into the status reported.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

EntryType type_of(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return ENTRY_FILE;
    if (S_ISDIR(st.st_mode)) return ENTRY_DIRECTORY;
    return ENTRY_OTHER;
}

// The type the directory records saves a stat of every entry; links and
// file systems that record nothing need one.
EntryType entry_type(int dir_fd, const struct dirent* d) {
    switch (d->d_type) {
    case DT_REG:
        return ENTRY_FILE;
    case DT_DIR:
        return ENTRY_DIRECTORY;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st {};
        // The flags of 0 make fstatat follow a link, so the type is that of its target; a dangling
        // link fails here.
        if (fstatat(dir_fd, d->d_name, &st, 0) != 0) return ENTRY_OTHER;
        return type_of(st);
    }
    default:
        return ENTRY_OTHER;
    }
}

DirectoryStatus status_of(int error) {
    if (error == EACCES || error == EPERM) return DIRECTORY_DENIED;
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG)
        return DIRECTORY_MISSING;
    return DIRECTORY_FAILED;
}

} // namespace

DirectoryStatus read_directory(const std::string& path, std::vector<DirectoryEntry>* out) {
    if (!out) return DIRECTORY_FAILED;
    out->clear();
    if (path.empty()) return DIRECTORY_MISSING;
    DIR* dir = opendir(path.c_str());
    if (!dir) return status_of(errno);
    const int fd = dirfd(dir);
    for (;;) {
        // readdir gives null both at the end and on an error, and only errno tells them apart. It
        // is cleared on each round because the fstatat in entry_type may have set it.
        errno = 0;
        const struct dirent* d = readdir(dir);
        if (!d) break;
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        out->push_back({n, entry_type(fd, d)});
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    closedir(dir);
    if (error != 0) {
        out->clear();
        return status_of(error);
    }
    return DIRECTORY_READ;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
