#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/safe_save.h"

#include "../support/files.h"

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
