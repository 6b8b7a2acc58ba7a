#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_tree.h"
#include "core/msg.h"
#include "core/resource.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "platform/paths.h"

namespace {

using Strings = std::vector<std::string>;

TEST(CommandLine, OptionsAndKnowledgeBaseNames) {
    struct Case {
        Strings args;
        bool mono, no_mouse;
        Strings kbs, others;
    } cases[] = {
        {{}, false, false, {}, {}},
        {{"-B"}, true, false, {}, {}},
        {{"-b"}, true, false, {}, {}},
        {{"/B"}, true, false, {}, {}},
        {{"/b"}, true, false, {}, {}},
        {{"-Bright"}, true, false, {}, {}}, // whatever follows the letter
        {{"--mono"}, true, false, {}, {}},
        {{"--no-mouse"}, false, true, {}, {}},
        {{"-x"}, false, false, {}, {"-x"}},
        {{"--batch", "cars", "--goals"}, false, false, {"cars"}, {"--batch", "--goals"}},
        {{"/Bogus"}, false, false, {"/Bogus"}, {}}, // an absolute path, not an option
        {{"/home/ann/cars.kb", "-b", "cars"}, true, false, {"/home/ann/cars.kb", "cars"}, {}},
        {{""}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"wyndrell"};
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        CommandLine cl;
        cl.mono = true;
        parse_command_line(int(argv.size()), argv.data(), &cl);
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cl.arguments, c.args) << label;
        EXPECT_EQ(cl.mono, c.mono) << label;
        EXPECT_EQ(cl.no_mouse, c.no_mouse) << label;
        EXPECT_EQ(cl.kb_names, c.kbs) << label;
        EXPECT_EQ(cl.other_options, c.others) << label;
    }
}

// The program at root/bin/, started in root/start/, which is also the
// working directory.
struct StartupTest : ::testing::Test {
    TempTree t;
    std::string old_cwd = working_directory();
    std::string bin, lib, start;

    void SetUp() override {
        bin = t.dir("bin");
        lib = t.dir("bin/wlibrary");
        start = t.dir("start");
        ASSERT_EQ(chdir(start.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        program_dir.clear();
        start_dir.clear();
        current_kb_path.clear();
        startup_choices.kb_path.clear();
        msg_path.clear();
        res_path.clear();
    }
    // startup_begin with the program directory moved to the test tree.
    void begin(Strings args) {
        std::vector<const char*> argv{"wyndrell"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        CommandLine cl;
        startup_begin(int(argv.size()), argv.data(), &cl);
        program_dir = bin;
        choose_startup_kb(cl.kb_names);
    }
};

TEST_F(StartupTest, RecordsTheDirectoriesAndOptions) {
    begin({"-b", "--no-mouse"});
    EXPECT_EQ(start_dir, start);
    EXPECT_TRUE(startup_choices.mono);
    EXPECT_TRUE(startup_choices.no_mouse);
    begin({});
    EXPECT_FALSE(startup_choices.mono);
    EXPECT_FALSE(startup_choices.no_mouse);
    EXPECT_EQ(startup_choices.kb_path, "");
}

TEST_F(StartupTest, FindsTheKnowledgeBaseArgument) {
    start_dir = start;
    program_dir = bin;
    t.file("bin/cars.kb");
    t.file("bin/wlibrary/cars/readme"); // a directory of the same name is not taken
    std::string path;
    ASSERT_TRUE(find_knowledge_base("cars", &path));
    EXPECT_EQ(path, bin + "cars.kb") << "the suffix is added in lower case";
    t.file("bin/wlibrary/cars.kb");
    ASSERT_TRUE(find_knowledge_base("cars", &path));
    EXPECT_EQ(path, lib + "cars.kb");
    // In one directory the name as given comes before the name with ".kb".
    t.file("start/trucks");
    t.file("start/trucks.kb");
    ASSERT_TRUE(find_knowledge_base("trucks", &path));
    EXPECT_EQ(path, start + "trucks");
    // A knowledge base's text is found with ".kbs" added, after a ".kb".
    t.file("start/vans.kbs");
    ASSERT_TRUE(find_knowledge_base("vans", &path));
    EXPECT_EQ(path, start + "vans.kbs");
    t.file("start/vans.kb");
    ASSERT_TRUE(find_knowledge_base("vans", &path));
    EXPECT_EQ(path, start + "vans.kb");
    // An absolute name is tried as it stands, then with ".kb".
    const std::string elsewhere = t.file("other/boats.kb");
    ASSERT_TRUE(find_knowledge_base(t.root + "other/boats", &path));
    EXPECT_EQ(path, elsewhere);
    EXPECT_FALSE(find_knowledge_base("/cars", &path));
    // Nothing is cut: a long name whose start names a file is not that file.
    EXPECT_FALSE(find_knowledge_base("cars" + std::string(300, 'x'), &path));
    EXPECT_FALSE(find_knowledge_base(std::string(5000, 'a'), &path));
    EXPECT_FALSE(find_knowledge_base("", &path));
}

TEST_F(StartupTest, TheLastKnowledgeBaseFoundWins) {
    t.file("bin/first.kb");
    t.file("bin/wlibrary/second.kb");
    begin({"first", "second"});
    EXPECT_EQ(startup_choices.kb_path, lib + "second.kb");
    begin({"first", "missing"});
    EXPECT_EQ(startup_choices.kb_path, bin + "first.kb");
}

TEST_F(StartupTest, LocatesTheCompanionFiles) {
    // What is missing, then every directory looked in, in search order.
    const std::string searched = "\nDirectories searched:\n  " + lib + "\n  " + bin + "\n  " +
                                 start + "\n  " + start + "\n  " + bin + "../share/wyndrell/\n";
    const std::string head =
        "The following required file(s) could not be found or opened for\nreading.\n\n";
    const std::string missing_both = head + "wyndrell.msg\nwyndrell.res\n" + searched;
    const std::string missing_res = head + "wyndrell.res\n" + searched;
    start_dir = start;
    program_dir = bin;
    EXPECT_EQ(locate_companion_files(), missing_both);

    // Only in wlibrary.
    t.file("bin/wlibrary/wyndrell.msg");
    EXPECT_EQ(locate_companion_files(), missing_res);
    t.file("bin/wlibrary/wyndrell.res");
    EXPECT_EQ(locate_companion_files(), "");
    EXPECT_EQ(msg_path, lib + "wyndrell.msg");
    EXPECT_EQ(res_path, lib + "wyndrell.res");
    std::filesystem::remove_all(lib);

    // The catalogue in the program directory, the forms only in the start directory.
    t.file("bin/wyndrell.msg");
    t.file("start/wyndrell.res");
    EXPECT_EQ(locate_companion_files(), "");
    EXPECT_EQ(msg_path, bin + "wyndrell.msg");
    EXPECT_EQ(res_path, start + "wyndrell.res");
    std::remove((bin + "wyndrell.msg").c_str());
    std::remove((start + "wyndrell.res").c_str());

    // Installed: both in share/wyndrell beside bin/.
    t.file("share/wyndrell/wyndrell.msg");
    t.file("share/wyndrell/wyndrell.res");
    EXPECT_EQ(locate_companion_files(), "");
    EXPECT_EQ(msg_path, bin + "../share/wyndrell/wyndrell.msg");

    // A directory of that name does not count.
    std::remove((t.root + "share/wyndrell/wyndrell.res").c_str());
    t.dir("start/wyndrell.res");
    EXPECT_EQ(locate_companion_files(), missing_res);
}

// Runs a copy of the program with the arguments and the working directory
// `cwd` (which must end in '/'; its streams are written there).
ProgramOutcome run_copy(const std::string& program, const std::string& cwd, const Strings& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(100);
        if (!std::freopen("out", "w", stdout) || !std::freopen("err", "w", stderr)) _exit(100);
        exec_program(program, args);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0, read_file_text(cwd + "out"),
            read_file_text(cwd + "err")};
}

TEST(Program, NeedsItsCompanionFiles) {
    TempTree t;
    const std::string dir = t.dir("app");
    const std::string empty = t.dir("empty");
    const std::string program = dir + "wyndrell";
    std::filesystem::copy_file(WYNDRELL_BUILD_DIR "/wyndrell", program);
    // Said on standard error, with the files' own names and where they were looked for.
    ProgramOutcome o = run_copy(program, empty, {"--batch"});
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("The following required file(s) could not be found or opened for\n"
                          "reading.\n\nwyndrell.msg\nwyndrell.res\n\nDirectories searched:\n  " +
                              dir + "wlibrary/\n  " + dir + "\n",
                          0),
              0u)
        << o.err;
    EXPECT_NE(o.err.find("  " + dir + "../share/wyndrell/\n"), std::string::npos) << o.err;
    // The help and the version are built in: they need neither file.
    o = run_copy(program, empty, {"--help"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("Usage: wyndrell", 0), 0u) << o.out;
    o = run_copy(program, empty, {"--version"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("wyndrell ", 0), 0u) << o.out;

    t.dir("app/wlibrary");
    std::filesystem::copy_file(WYNDRELL_BUILD_DIR "/wyndrell.msg", dir + "wlibrary/wyndrell.msg");
    std::filesystem::copy_file(WYNDRELL_BUILD_DIR "/wyndrell.res", dir + "wyndrell.res");
    // Found: the run goes on to what the command line asks (here, a usage error).
    o = run_copy(program, empty, {"--batch"});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.err.rfind("wyndrell: ", 0), 0u) << o.err;
}

int steps_fd = -1;

TEST(Shutdown, RunsItsStepsRemovesScratchAndFlushes) {
    TempTree t;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const std::string report = t.root + "scratch";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        steps_fd = pipe_fds[1];
        dup2(pipe_fds[1], 1);
        if (!scratch_dir_create()) _exit(100);
        FILE* r = std::fopen(report.c_str(), "w");
        std::fputs(scratch_dir().c_str(), r);
        std::fclose(r);
        shutdown_add_step([] { (void)!write(steps_fd, "A", 1); });
        shutdown_add_step([] { (void)!write(steps_fd, "B", 1); });
        std::fputs("buffered", stdout);
        shutdown(7);
    }
    close(pipe_fds[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(out, "BAbuffered") << "newest step first, then the flushed output";
    const std::string dir = read_file_text(report);
    ASSERT_FALSE(dir.empty());
    EXPECT_FALSE(path_exists(dir));
}

} // namespace
