/*
 * Checks path queries on a temporary tree, and the life of the scratch directory: it is made under
 * TMPDIR and removed on request, by cleanup_run or when a signal ends the process. A child that
 * ends normally reports its result as an exit number, 0 for success and a different one for each
 * failed step. Where the parent needs the directory's name, the child writes it to a file outside
 * that directory.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../support/temp_tree.h"
#include "platform/cleanup.h"
#include "platform/paths.h"

namespace {

TEST(Paths, DirectoriesEndInSlash) {
    const std::string cwd = working_directory();
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(cwd.back(), '/');
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(cwd, std::string(buffer) + "/");
    // Expects the test program itself to lie in tests/ under the build directory.
    EXPECT_EQ(executable_directory(nullptr), std::string(WYNDRELL_BUILD_DIR) + "/tests/");
}

TEST(Paths, ExistenceAndReadability) {
    TempTree t;
    const std::string file = t.file("f", "x");
    const std::string sub = t.dir("sub");
    EXPECT_TRUE(file_exists(file));
    EXPECT_TRUE(file_readable(file));
    EXPECT_FALSE(file_exists(sub)) << "a directory is not a file";
    EXPECT_TRUE(path_exists(sub));
    EXPECT_FALSE(file_exists(t.root + "missing"));
    EXPECT_FALSE(file_exists(""));
    chmod(file.c_str(), 0);
    EXPECT_TRUE(file_exists(file)) << "existence ignores permissions";
    // Root passes permission checks, so mode 0 would not make the file unreadable for it.
    if (geteuid() != 0) {
        EXPECT_FALSE(file_readable(file));
    }
}

// The scratch directory is process-wide, so its tests run in child processes.
template <class Body> int in_child(Body body) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, so buffered test
    // output is not written twice.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(ScratchDir, PrivateUnderTmpdirAndRemovedWithItsFiles) {
    TempTree t;
    const std::string report = t.root + "path";
    const int status = in_child([&] {
        setenv("TMPDIR", t.root.c_str(), 1);
        if (!scratch_dir_create()) return 1;
        // A copy, because the name is still needed after scratch_dir_remove, when scratch_dir
        // returns an empty one.
        const std::string dir = scratch_dir();
        if (dir.compare(0, t.root.size(), t.root) != 0 || dir.back() != '/') return 2;
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || (st.st_mode & 0777) != 0700) return 3;
        // More names than one directory read returns, and an empty subdirectory.
        for (int i = 0; i < 300; ++i) {
            FILE* f =
                std::fopen((dir + "file-with-a-longish-name-" + std::to_string(i)).c_str(), "w");
            if (!f) return 4;
            std::fclose(f);
        }
        mkdir((dir + "sub").c_str(), 0700);
        FILE* r = std::fopen(report.c_str(), "w");
        std::fputs(dir.c_str(), r);
        std::fclose(r);
        scratch_dir_remove();
        if (path_exists(dir) || !scratch_dir().empty()) return 5;
        // It can be made again, and cleanup_run removes it.
        if (!scratch_dir_create() || scratch_dir() == dir) return 6;
        const std::string again = scratch_dir();
        cleanup_run();
        return path_exists(again) ? 7 : 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(read_file_text(report).empty());
}

TEST(ScratchDir, RelativeTmpdirFallsBackToTmp) {
    const int status = in_child([] {
        setenv("TMPDIR", "relative/dir", 1);
        if (!scratch_dir_create()) return 1;
        // Five characters, so that the second slash is compared too and a name like /tmpfoo does
        // not pass.
        const bool under_tmp = scratch_dir().compare(0, 5, "/tmp/") == 0;
        scratch_dir_remove();
        return under_tmp ? 0 : 2;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScratchDir, RemovedOnTerminatingSignals) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        TempTree t;
        const std::string report = t.root + "path";
        const int status = in_child([&] {
            setenv("TMPDIR", t.root.c_str(), 1);
            cleanup_install_signals(true);
            if (!scratch_dir_create()) return 1;
            FILE* f = std::fopen((scratch_dir() + "status.tmp").c_str(), "w");
            std::fputs("lines", f);
            std::fclose(f);
            FILE* r = std::fopen(report.c_str(), "w");
            std::fputs(scratch_dir().c_str(), r);
            // Closed before the signal: a process killed by one does not flush its stdio buffers,
            // and the parent would find no name in the file.
            std::fclose(r);
            raise(sig);
            // Reached only if the signal did not end the process; WIFSIGNALED is then false in the
            // parent.
            return 9;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        // The child must die of the signal itself after cleaning up, not exit normally, so that
        // its parent sees the cause.
        EXPECT_EQ(WTERMSIG(status), sig);
        const std::string dir = read_file_text(report);
        ASSERT_FALSE(dir.empty());
        EXPECT_FALSE(path_exists(dir)) << "signal " << sig;
    }
}

} // namespace
