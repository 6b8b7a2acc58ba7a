#include "platform/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup.h"

namespace {

// As many symbolic links as the kernel follows in one path.
constexpr int MAX_LINKS = 40;

// The new files of the saves under way, for the cleanup registry: a signal
// handler may read them at any time, so each name is a C string handed over
// whole.
constexpr int PENDING_SLOTS = 4;

struct Saves {
    std::atomic<char*> pending[PENDING_SLOTS];
    // Whether a save may write to the process's standard output or error.
    bool streams_allowed = false;
};
Saves saves;

// Runs from the signal handlers too: nothing but unlink.
void remove_pending() {
    for (std::atomic<char*>& slot : saves.pending)
        if (char* name = slot.exchange(nullptr)) unlink(name);
}

int remember(const std::string& temp) {
    static const bool registered = cleanup_register(remove_pending, true);
    if (!registered) return -1;
    char* copy = strdup(temp.c_str());
    if (!copy) return -1;
    for (int i = 0; i < PENDING_SLOTS; ++i) {
        char* expected = nullptr;
        if (saves.pending[i].compare_exchange_strong(expected, copy)) return i;
    }
    std::free(copy);
    return -1;
}

void forget(int slot) {
    if (slot >= 0 && slot < PENDING_SLOTS) std::free(saves.pending[slot].exchange(nullptr));
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where the name leads: the path itself, or the end of its chain of symbolic
// links (which need not exist yet). False when the chain does not end.
bool link_target(const std::string& path, std::string* target) {
    std::string at = path;
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(at.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size()) return false;
        link.resize(size_t(n));
        at = link[0] == '/' ? link : directory_of(at) + link;
    }
    return false;
}

// The reason stays in errno too (the check or the failed call put it
// there), so that a caller can name it.
bool refuse(SafeSave* save, SafeSaveRefusal why) {
    save->refusal = why;
    return false;
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the directory takes.
size_t name_max(const std::string& dir) {
    const long n = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    return n > 0 ? size_t(n) : size_t(NAME_MAX);
}

// A refusal of the check, its reason in errno (0: the failed call's own).
SafeSaveRefusal refused(SafeSaveRefusal why, int error) {
    if (error) errno = error;
    return why;
}

// Where the save would go and whether it may: the target after its links,
// and its status when it exists.
SafeSaveRefusal check(const std::string& path, std::string* target, struct stat* st, bool* exists) {
    *exists = false;
    if (path.empty()) return refused(SAVE_CANNOT_CREATE, ENOENT);
    if (!link_target(path, target)) return refused(SAVE_LINK_LOOP, ELOOP);
    if (target->size() >= PATH_MAX) return refused(SAVE_NAME_TOO_LONG, ENAMETOOLONG);
    *exists = stat(target->c_str(), st) == 0;
    if (*exists && !S_ISREG(st->st_mode))
        return refused(SAVE_NOT_A_FILE, S_ISDIR(st->st_mode) ? EISDIR : EINVAL);
    // As an editor does: a file this user may not write is not replaced, nor
    // one that nobody may write, even by a user whom the system would let.
    if (*exists && (access(target->c_str(), W_OK) != 0 || (st->st_mode & 0222) == 0))
        return refused(SAVE_READ_ONLY, EACCES);
    const std::string dir = directory_of(*target);
    if (access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0)
        return refused(SAVE_CANNOT_CREATE, 0);
    if (name_of(*target).size() > name_max(dir)) return refused(SAVE_NAME_TOO_LONG, ENAMETOOLONG);
    return SAVE_NOT_REFUSED;
}

// Beside the target, hidden, and short enough for the directory even when
// the target's own name is as long as a name can be.
std::string temp_name(const std::string& target) {
    const std::string dir = directory_of(target);
    constexpr size_t ADDED = 8; // the leading dot and ".XXXXXX"
    const size_t room = name_max(dir) > ADDED ? name_max(dir) - ADDED : 0;
    return dir + "." + name_of(target).substr(0, room) + ".XXXXXX";
}

// A name of the process's standard output or error (/dev/stdout,
// /proc/self/fd/2): saved through the stream itself, so that what the
// process writes there otherwise keeps its place.
std::FILE* standard_stream(const std::string& path) {
    if (path == "-") return stdout;
    if (path.rfind("/dev/", 0) != 0 && path.rfind("/proc/", 0) != 0) return nullptr;
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) return nullptr;
    for (std::FILE* stream : {stdout, stderr}) {
        struct stat open {};
        if (fstat(fileno(stream), &open) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino)
            return stream;
    }
    return nullptr;
}

// A name that leads to no regular file: a device, a pipe or a socket.
bool names_stream(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool begin_direct(SafeSave* save, const std::string& path, const char* mode) {
    save->direct = true;
    if (std::FILE* stream = standard_stream(path)) {
        save->stream = stream;
        save->borrowed = true;
    } else {
        // Opening a FIFO waits for its reader; a signal ends the wait.
        save->stream = std::fopen(
            path.c_str(), mode && mode[0] == 'w' ? (std::string(mode) + "e").c_str() : "we");
        if (!save->stream) return refuse(save, SAVE_CANNOT_CREATE);
    }
    save->path = path;
    return true;
}

} // namespace

void safe_save_allow_streams(bool allowed) {
    saves.streams_allowed = allowed;
}

SafeSaveRefusal safe_save_check(const std::string& path) {
    std::string target;
    struct stat st {};
    bool exists = false;
    return check(path, &target, &st, &exists);
}

bool safe_save_begin(SafeSave* save, const std::string& path, const char* mode) {
    if (!save) return false;
    save->stream = nullptr;
    save->path.clear();
    save->temp_path.clear();
    save->refusal = SAVE_NOT_REFUSED;
    save->slot = -1;
    save->direct = false;
    save->borrowed = false;
    if (saves.streams_allowed && (standard_stream(path) || names_stream(path)))
        return begin_direct(save, path, mode);
    std::string target;
    struct stat st {};
    bool exists = false;
    const SafeSaveRefusal why = check(path, &target, &st, &exists);
    if (why != SAVE_NOT_REFUSED) return refuse(save, why);
    std::string temp = temp_name(target);
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return refuse(save, SAVE_CANNOT_CREATE);
    if (exists) {
        // The owner and group where this user may give them (else the group
        // alone, else this user's own), then the permission bits, since a
        // change of owner clears the set-id bits.
        [[maybe_unused]] const bool owner_kept =
            fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, uid_t(-1), st.st_gid) == 0;
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    save->stream = fdopen(fd, mode && mode[0] == 'w' ? mode : "w");
    if (!save->stream) {
        close(fd);
        unlink(temp.c_str());
        return refuse(save, SAVE_CANNOT_CREATE);
    }
    save->path = target;
    save->temp_path = temp;
    save->slot = remember(temp);
    return true;
}

bool safe_save_commit(SafeSave* save) {
    if (!save || !save->stream) return false;
    if (save->direct) {
        bool ok = std::fflush(save->stream) == 0 && !std::ferror(save->stream);
        if (!save->borrowed) ok = std::fclose(save->stream) == 0 && ok;
        save->stream = nullptr;
        return ok;
    }
    bool ok = std::fflush(save->stream) == 0 && !std::ferror(save->stream);
    ok = ok && fsync(fileno(save->stream)) == 0;
    ok = std::fclose(save->stream) == 0 && ok;
    save->stream = nullptr;
    ok = ok && std::rename(save->temp_path.c_str(), save->path.c_str()) == 0;
    if (!ok) unlink(save->temp_path.c_str());
    forget(save->slot);
    save->slot = -1;
    save->temp_path.clear();
    return ok;
}

void safe_save_abort(SafeSave* save) {
    if (!save) return;
    if (save->stream && save->borrowed)
        std::fflush(save->stream);
    else if (save->stream)
        std::fclose(save->stream);
    save->stream = nullptr;
    if (!save->temp_path.empty()) unlink(save->temp_path.c_str());
    forget(save->slot);
    save->slot = -1;
    save->temp_path.clear();
}
