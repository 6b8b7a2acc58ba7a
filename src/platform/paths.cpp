/*
 * Answers questions about paths through direct system calls and keeps one scratch directory for
 * the process. The scratch state is shared: creation fills it and registers the removal, and an
 * open descriptor marks the directory as present. Removal works from that descriptor and a plain
 * character copy of the path, then resets the descriptor, after which a new directory may be
 * created.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cleanup.h"

namespace {

// The scratch directory; the removal runs in a signal handler too and
// reaches it by name.
struct Scratch {
    std::string dir;
    // Copies the removal needs inside a signal handler, where std::string
    // and the heap are off limits.
    char path[PATH_MAX];
    // At least 0 exactly while the directory counts as existing; the other functions test this and
    // not the strings.
    int fd = -1;
    // Outlives a removal, so that creating the directory again does not register the handler
    // twice.
    bool registered = false;
};
Scratch scratch;

std::string with_slash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Keeps the slash: "/usr/bin/x" gives "/usr/bin/", and a bare "x" gives an empty string.
std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Entries as getdents64 gives them; readdir may allocate, this does not.
struct LinuxDirent {
    unsigned long long d_ino;
    long long d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Does not descend: a subdirectory goes only if it is already empty.
void remove_entries(int dir_fd) {
    // The records are read in place through a struct that begins with 64-bit fields, hence the
    // alignment.
    alignas(8) char buffer[4096];
    // Removing entries while reading would move the offsets; read from the
    // start again after each batch until the directory is empty.
    for (;;) {
        if (lseek(dir_fd, 0, SEEK_SET) != 0) return;
        const long got = syscall(SYS_getdents64, dir_fd, buffer, sizeof buffer);
        if (got <= 0) return;
        bool removed = false;
        for (long at = 0; at < got;) {
            const LinuxDirent* d = reinterpret_cast<const LinuxDirent*>(buffer + at);
            at += d->d_reclen;
            const char* n = d->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            if (unlinkat(dir_fd, n, 0) == 0 || unlinkat(dir_fd, n, AT_REMOVEDIR) == 0)
                removed = true;
        }
        // What cannot be removed would be listed again on every pass, so a pass without progress
        // ends the loop.
        if (!removed) return;
    }
}

} // namespace

std::string working_directory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) return with_slash(buffer.data());
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string executable_directory(const char* argv0) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) break;
        // readlink cuts a long target silently and adds no final zero. A completely filled buffer
        // may therefore hold a cut path, and the call is repeated with twice the room.
        if (size_t(n) < buffer.size()) return directory_of(std::string(buffer.data(), size_t(n)));
        buffer.resize(buffer.size() * 2);
    }
    // Without a slash the program was looked up by name, so the working directory says nothing
    // about its place.
    if (!argv0 || !std::strchr(argv0, '/')) return std::string();
    const std::string path = argv0[0] == '/' ? std::string(argv0) : working_directory() + argv0;
    return directory_of(path);
}

bool file_exists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory is no file and a dangling link does
    // not exist.
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool file_readable(const std::string& path) {
    return file_exists(path) && access(path.c_str(), R_OK) == 0;
}

bool path_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool scratch_dir_create() {
    if (scratch.fd >= 0) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string pattern = with_slash(base) + "wyndrell-XXXXXX";
    // The final zero needs a place in scratch.path too, so a pattern of exactly PATH_MAX
    // characters is already too long.
    if (pattern.size() >= sizeof scratch.path) pattern = "/tmp/wyndrell-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return false;
    // mkdtemp already gives mode 0700; say so in case of an odd umask.
    chmod(name.data(), 0700);
    const int fd = open(name.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        rmdir(name.data());
        return false;
    }
    // The size includes the final zero. The path is copied before fd is set, because removal takes
    // a valid fd to mean that the path is ready.
    std::memcpy(scratch.path, name.data(), name.size());
    scratch.fd = fd;
    scratch.dir = with_slash(name.data());
    if (!scratch.registered) scratch.registered = cleanup_register(scratch_dir_remove, true);
    return true;
}

const std::string& scratch_dir() {
    static const std::string none;
    return scratch.fd >= 0 ? scratch.dir : none;
}

void scratch_dir_remove() {
    if (scratch.fd < 0) return;
    remove_entries(scratch.fd);
    close(scratch.fd);
    scratch.fd = -1;
    // Works only on an empty directory, so it comes after the entries are gone.
    rmdir(scratch.path);
}
