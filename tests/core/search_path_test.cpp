/*
 * Checks how a bare file name is resolved against an ordered list of directories, and how paths
 * are split and scratch files made. The fixture builds a temporary tree, points the global
 * directory variables at it and changes the working directory, so its tests share process-wide
 * state that must be put back afterwards. The search tests then place files in chosen directories
 * and read back which path the search wrote into the name passed to it. The last two tests use no
 * fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "core/search_path.h"
#include "platform/paths.h"
#include "platform/services.h"

namespace {

// A program installed at root/bin/, started from root/start/, working in
// root/cwd/, with a knowledge base open from root/kbs/.
struct SearchPathTest : ::testing::Test {
    TempTree t;
    // Taken while the fixture is constructed, before SetUp changes directory, so TearDown has a
    // place to return to.
    std::string old_cwd = working_directory();
    std::string kb_dir, lib_dir, bin_dir, start, cwd, share;

    void SetUp() override {
        bin_dir = t.dir("bin");
        lib_dir = t.dir("bin/wlibrary");
        kb_dir = t.dir("kbs");
        start = t.dir("start");
        cwd = t.dir("cwd");
        t.dir("share/wyndrell");
        // Spelled through bin/ with "..", because results are compared as text and the search
        // builds this path from the program directory.
        share = bin_dir + "../share/wyndrell/";
        program_dir = bin_dir;
        start_dir = start;
        // Only the directory part matters to the search; open.kb itself is never created.
        current_kb_path = kb_dir + "open.kb";
        ASSERT_EQ(chdir(cwd.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        program_dir.clear();
        start_dir.clear();
        current_kb_path.clear();
    }
    // Listed in search order, which the tests rely on. cwd is absolute here so that files can be
    // created in it, though the search reports it as an empty prefix.
    std::vector<std::string> all_dirs() const {
        return {kb_dir, lib_dir, bin_dir, start, cwd, share};
    }
};

TEST_F(SearchPathTest, DirectoriesInOrder) {
    const std::vector<std::string> with_kb = {kb_dir,      program_dir + "wlibrary/",
                                              program_dir, start,
                                              "",          program_dir + "../share/wyndrell/"};
    std::string out = "x";
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(search_directory(k, &out));
        EXPECT_EQ(out, with_kb[size_t(k - 1)]) << k;
    }
    // out still holds the sixth directory here, so the next check proves that a failed call clears
    // it.
    EXPECT_FALSE(search_directory(7, &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(search_directory(0, nullptr));
    EXPECT_EQ(search_directory_count(), 6);
    // Without a file the list starts at its second entry.
    for (const char* blank : {"", "   "}) {
        // Blank means empty or only spaces. The later entries then move up by one: share goes from
        // 6 to 5, and 6 is out of range.
        current_kb_path = blank;
        EXPECT_TRUE(search_directory(1, &out));
        EXPECT_EQ(out, program_dir + "wlibrary/");
        EXPECT_TRUE(search_directory(5, &out));
        EXPECT_EQ(out, program_dir + "../share/wyndrell/");
        EXPECT_FALSE(search_directory(6, &out));
        EXPECT_EQ(search_directory_count(), 5);
    }
    // A path without a '/' gives the empty prefix.
    current_kb_path = "plain.kb";
    // Still a valid entry, unlike the blank case: true with an empty prefix means the working
    // directory.
    EXPECT_TRUE(search_directory(1, &out));
    EXPECT_EQ(out, "");
}

TEST_F(SearchPathTest, OpensTheFirstInSearchOrder) {
    for (const std::string& d : all_dirs()) {
        FILE* f = std::fopen((d + "guest").c_str(), "w");
        ASSERT_NE(f, nullptr) << d;
        // Each copy contains its own directory, so the text read back tells which one was opened.
        std::fputs(d.c_str(), f);
        std::fclose(f);
    }
    for (const std::string& d : all_dirs()) {
        std::string name = "guest";
        FILE* f = open_on_search_path(&name, "r");
        ASSERT_NE(f, nullptr) << d;
        char text[256] = {};
        std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        EXPECT_EQ(std::string(text), d);
        // The working directory's prefix is empty, so its path stays relative.
        EXPECT_EQ(name, d == cwd ? std::string("guest") : d + "guest");
        // Removing the winner lets the next directory win on the next pass; after the last pass no
        // copy is left.
        std::remove((d + "guest").c_str());
    }
    std::string name = "guest";
    EXPECT_EQ(open_on_search_path(&name, "r"), nullptr);
    EXPECT_EQ(name, "guest") << "left unchanged on failure";
}

TEST_F(SearchPathTest, NamesThatAreNotSearched) {
    const std::string absolute = t.file("elsewhere/data.txt", "x");
    t.file("start/" + absolute.substr(1), "shadow");
    std::string name = absolute;
    FILE* f = open_on_search_path(&name, "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, absolute) << "an absolute name is used as it stands";

    // start/ is searched before share/, so the directory is met first and must be passed over. On
    // Linux, fopen for reading can succeed on a directory, so a non-null stream alone proves
    // little.
    t.dir("start/adir");
    t.file("share/wyndrell/adir", "file");
    name = "adir";
    f = open_on_search_path(&name, "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, share + "adir") << "a directory is never taken";

    // A name is never cut: a long name whose beginning names a file fails.
    t.file("start/short", "x");
    name = "short" + std::string(5000, 'x');
    EXPECT_EQ(open_on_search_path(&name, "r"), nullptr);
    name = "";
    EXPECT_EQ(open_on_search_path(&name, "r"), nullptr);
    EXPECT_EQ(open_on_search_path(nullptr, "r"), nullptr);
}

TEST_F(SearchPathTest, CaseBlindRetryForNamesFromKnowledgeBases) {
    t.file("bin/wlibrary/Pics/CAR.PIC", "car");
    std::string name = "pics/car.pic";
    EXPECT_EQ(open_on_search_path(&name, "r"), nullptr);
    FILE* f = open_on_search_path(&name, "r", true);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, lib_dir + "Pics/CAR.PIC");
    // The exact name wins over a case-blind match in an earlier directory.
    t.file("start/pics/car.pic", "exact");
    // wlibrary/ is second in the order and start/ fourth, so exact matches must be tried in every
    // directory before any case-blind one. The name is reset because the last success rewrote it.
    name = "pics/car.pic";
    f = open_on_search_path(&name, "r", true);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, start + "pics/car.pic");
}

TEST_F(SearchPathTest, SynonymsAreTriedInGroupOrder) {
    const SynonymLookup lookup = {
        .names = [](void*, const std::string& name, std::vector<std::string>* out) {
            if (name != "engine") return false;
            *out = {"motor", "DRIVE.TXT", "unit"};
            return true;
        }};
    // lookup is passed by address and declared first, so it outlives the scope that uses it.
    const ServicesScope scope(services_with(&Services::synonyms, &lookup));
    // "motor" has no file, and "DRIVE.TXT" matches this one only when case is ignored. "unit" lies
    // in the first directory searched but comes later in the group, so group order outranks
    // directory order.
    t.file("start/drive.txt", "drive");
    t.file("kbs/unit", "unit");
    std::string name = "engine";
    FILE* f = open_on_search_path_or_synonyms(&name, "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, start + "drive.txt");
    t.file("share/wyndrell/ENGINE", "itself");
    name = "engine";
    f = open_on_search_path_or_synonyms(&name, "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(name, share + "ENGINE") << "the name itself comes first";
    name = "other";
    EXPECT_EQ(open_on_search_path_or_synonyms(&name, "r"), nullptr);
    EXPECT_EQ(name, "other");
}

TEST(FileNamePart, CutsAtTheLastSlash) {
    struct Case {
        const char *path, *name, *dir;
    } cases[] = {
        {"/home/ann/cars.kb", "cars.kb", "/home/ann/"},
        {"cars.kb", "cars.kb", ""},
        {"kbs/", "", "kbs/"},
        {"/", "", "/"},
        {"", "", ""},
        {"a\\b.kb", "a\\b.kb", ""}, // a backslash is an ordinary character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_name_part(c.path), c.name) << c.path;
        EXPECT_EQ(directory_part(c.path), c.dir) << c.path;
    }
}

TEST(ScratchFilePath, CreatesEmptyFilesInTheScratchDirectory) {
    std::string name = "status.tmp";
    // Refusal without a scratch directory can be checked only if nothing earlier in the process
    // has created one.
    if (scratch_dir().empty()) {
        EXPECT_FALSE(scratch_file_path(&name));
        ASSERT_TRUE(scratch_dir_create());
    }
    const std::string dir = scratch_dir();
    FILE* f = std::fopen((dir + "status.tmp").c_str(), "w");
    // Old content is planted so that the empty read below shows the file was truncated, not merely
    // found.
    std::fputs("old lines", f);
    std::fclose(f);
    ASSERT_TRUE(scratch_file_path(&name));
    EXPECT_EQ(name, dir + "status.tmp");
    EXPECT_TRUE(file_exists(name));
    EXPECT_EQ(read_file_text(name), "") << "the file starts empty";
    // Names that are empty, contain a slash or are dot entries are refused, and the caller's
    // string stays unchanged.
    for (const char* bad : {"", "a/b", "../x", ".", ".."}) {
        std::string n = bad;
        EXPECT_FALSE(scratch_file_path(&n)) << bad;
        EXPECT_EQ(n, bad);
    }
    scratch_dir_remove();
}

} // namespace
