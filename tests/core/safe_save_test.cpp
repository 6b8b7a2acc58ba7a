#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/cleanup.h"
#include "platform/safe_save.h"

#include "../support/files.h"
#include "../support/temp_tree.h"

TEST(SafeSave, CommitReplacesAbortKeepsTheOldFile) {
    const std::string path = testing::TempDir() + "safe_save.txt";
    { std::ofstream(path) << "old"; }
    chmod(path.c_str(), 0640);
    SafeSave s;
    ASSERT_TRUE(safe_save_begin(&s, path, "w"));
    fputs("new", s.stream);
    safe_save_abort(&s);
    EXPECT_EQ(file_bytes(path), "old");
    ASSERT_TRUE(safe_save_begin(&s, path, "w"));
    fputs("new", s.stream);
    EXPECT_EQ(file_bytes(path), "old");
    ASSERT_TRUE(safe_save_commit(&s));
    EXPECT_EQ(file_bytes(path), "new");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeSave, FailuresLeaveNothingBehind) {
    SafeSave s;
    EXPECT_FALSE(safe_save_begin(&s, "/nonexistent-dir/file", "w"));
    EXPECT_FALSE(safe_save_begin(&s, "", "w"));
    // A full device: the write fails at flush, the old file stays.
    if (FILE* probe = fopen("/dev/full", "w")) {
        fclose(probe);
        const std::string dir = testing::TempDir();
        const std::string path = dir + "kept.txt";
        { std::ofstream(path) << "kept"; }
        ASSERT_TRUE(safe_save_begin(&s, path, "w"));
        fclose(s.stream);
        s.stream = fopen("/dev/full", "w");
        fputs("x", s.stream);
        EXPECT_FALSE(safe_save_commit(&s));
        EXPECT_EQ(file_bytes(path), "kept");
    }
}

namespace {

std::string temp_file_left(const std::string& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.') return name;
    }
    return "";
}

bool save_text(const std::string& path, const char* text, SafeSave* s) {
    if (!safe_save_begin(s, path, "w")) return false;
    fputs(text, s->stream);
    return safe_save_commit(s);
}

} // namespace

// A save through a symbolic link, or a chain of them, relative or absolute,
// writes over the file the chain leads to, in that file's directory, and
// leaves every link a link.
TEST(SafeSave, ThroughSymbolicLinksTheTargetIsReplaced) {
    TempTree t;
    const std::string target = t.file("data/real.kb", "old");
    t.dir("links");
    ASSERT_EQ(symlink("../data/real.kb", (t.root + "links/relative.kb").c_str()), 0);
    ASSERT_EQ(symlink((t.root + "links/relative.kb").c_str(), (t.root + "chain.kb").c_str()), 0);
    ASSERT_EQ(symlink((t.root + "data/new.kb").c_str(), (t.root + "dangling.kb").c_str()), 0);
    SafeSave s;
    for (const char* name : {"links/relative.kb", "chain.kb"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(save_text(t.root + name, name, &s));
        EXPECT_EQ(s.path, t.root + "links/../data/real.kb");
        EXPECT_EQ(file_bytes(target), name);
        struct stat st {};
        ASSERT_EQ(lstat((t.root + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(temp_file_left(t.root + "links"), "");
        EXPECT_EQ(temp_file_left(t.root + "data"), "");
    }
    // A link to a file not yet there makes that file.
    ASSERT_TRUE(save_text(t.root + "dangling.kb", "made", &s));
    EXPECT_EQ(file_bytes(t.root + "data/new.kb"), "made");
    // A loop of links is refused.
    ASSERT_EQ(symlink("b", (t.root + "a").c_str()), 0);
    ASSERT_EQ(symlink("a", (t.root + "b").c_str()), 0);
    EXPECT_FALSE(safe_save_begin(&s, t.root + "a", "w"));
    EXPECT_EQ(s.refusal, SAVE_LINK_LOOP);
}

TEST(SafeSave, PermissionBitsAndGroupAreKeptAndAReadOnlyFileIsRefused) {
    TempTree t;
    const std::string path = t.file("kept.kb", "old");
    // A group of this user's other than the one new files get, when there is one.
    gid_t groups[64];
    const int count = getgroups(64, groups);
    gid_t other = getegid();
    for (int i = 0; i < count; ++i)
        if (groups[i] != getegid()) other = groups[i];
    if (geteuid() == 0) other = 12345;
    ASSERT_EQ(chown(path.c_str(), uid_t(-1), other), 0);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    SafeSave s;
    ASSERT_TRUE(save_text(path, "new", &s));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_gid, other);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(safe_save_begin(&s, path, "w"));
    EXPECT_EQ(s.refusal, SAVE_READ_ONLY);
    EXPECT_EQ(file_bytes(path), "new");
    EXPECT_EQ(temp_file_left(t.root), "");

    // A directory or a device is not a file to replace.
    t.dir("sub");
    EXPECT_FALSE(safe_save_begin(&s, t.root + "sub", "w"));
    EXPECT_EQ(s.refusal, SAVE_NOT_A_FILE);
    EXPECT_FALSE(safe_save_begin(&s, "/dev/null", "w"));
    EXPECT_EQ(s.refusal, SAVE_NOT_A_FILE);
}

// The check finds each refusal before anything is made, as the save
// itself would; a name as long as a name may be still saves.
TEST(SafeSave, TheCheckRefusesAsTheSaveWouldWithoutMakingAnything) {
    TempTree t;
    const std::string read_only = t.file("ro.kb", "old");
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    t.dir("sub");
    ASSERT_EQ(symlink("loop", (t.root + "loop").c_str()), 0);
    const struct {
        std::string path;
        SafeSaveRefusal refusal;
    } table[] = {
        {t.root + "new.kb", SAVE_NOT_REFUSED},
        {read_only, SAVE_READ_ONLY},
        {t.root + "sub", SAVE_NOT_A_FILE},
        {t.root + "loop", SAVE_LINK_LOOP},
        {t.root + "missing/new.kb", SAVE_CANNOT_CREATE},
        {"", SAVE_CANNOT_CREATE},
        {t.root + std::string(256, 'n'), SAVE_NAME_TOO_LONG},
    };
    for (const auto& row : table) {
        EXPECT_EQ(safe_save_check(row.path), row.refusal) << row.path;
        SafeSave s;
        EXPECT_EQ(safe_save_begin(&s, row.path, "w"), row.refusal == SAVE_NOT_REFUSED);
        EXPECT_EQ(s.refusal, row.refusal) << row.path;
        safe_save_abort(&s);
    }
    EXPECT_EQ(file_bytes(read_only), "old");
    EXPECT_EQ(temp_file_left(t.root), "");
    const std::string longest = t.root + std::string(255, 'L');
    SafeSave s;
    ASSERT_TRUE(save_text(longest, "whole", &s));
    EXPECT_EQ(file_bytes(longest), "whole");
    EXPECT_EQ(temp_file_left(t.root), "");
}

// In a child process, as the program would be: SIGTERM or SIGHUP during a
// save removes the new file and keeps the old one, and what was printed on
// standard output reaches it; past the file-size limit the write fails
// instead of ending the process, and nothing is left behind.
TEST(SafeSave, SignalsAndTheFileSizeLimitLeaveNothingBehind) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempTree t;
        const std::string path = t.file("kb/kept.kb", "old");
        const std::string out = t.root + "stdout";
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            cleanup_install_signals(true);
            SafeSave s;
            if (!safe_save_begin(&s, path, "w")) _exit(2);
            fputs("partly written", s.stream);
            fflush(s.stream);
            fputs("a line cut short", stdout);
            raise(sig);
            _exit(3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(file_bytes(path), "old");
        EXPECT_EQ(temp_file_left(t.root + "kb"), "");
        EXPECT_EQ(file_bytes(out), "a line cut short");
    }
    TempTree t;
    const std::string path = t.file("kept.kb", "old");
    const pid_t pid = fork();
    if (pid == 0) {
        cleanup_install_signals(true);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SafeSave s;
        if (!safe_save_begin(&s, path, "w")) _exit(2);
        const std::string big(10000, 'x');
        fputs(big.c_str(), s.stream);
        _exit(safe_save_commit(&s) ? 3 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(file_bytes(path), "old");
    EXPECT_EQ(temp_file_left(t.root), "");
}
