// Knowledge-base and fact files as the program itself meets them: special
// files, the limits of the process (file size, memory, stack) and files it
// may not replace. Each case runs the built program in a child process.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/msg.h"
#include "expr/parser.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"

#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/loan.kb";

class ProgramFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        msg_path = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell.msg";
        scratch = tree.dir("scratch");
    }
    // Runs the program with TMPDIR in the tree and the limit given (0: none).
    ProgramOutcome run(const std::vector<std::string>& arguments, int resource = -1,
                       rlim_t limit = 0) {
        const std::string tmp = scratch;
        return run_wyndrell(arguments, tree.root, "", [tmp, resource, limit] {
            setenv("TMPDIR", tmp.c_str(), 1);
            if (resource >= 0) {
                const rlimit r{limit, limit};
                setrlimit(resource, &r);
            }
        });
    }
    // Whatever way the program ended, it left no scratch directory behind.
    bool scratch_removed() const { return std::filesystem::is_empty(scratch); }
    // Files whose names begin with a dot (a save's new file) in dir.
    std::vector<std::string> hidden_files(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().string());
        return names;
    }
    bool said(const ProgramOutcome& o, const std::string& text) const {
        return o.err.find("wyndrell: " + text) != std::string::npos;
    }

    TempTree tree;
    std::string scratch;
};

// A chain of `depth` rules: a0|v is concluded from a1|v, and so on down.
std::string chain_kb(const TempTree& tree, int depth) {
    kb_new();
    std::vector<Attribute*> a;
    for (int i = 0; i <= depth; ++i) {
        Object* o = object_new();
        object_set_name(o, "a" + std::to_string(i));
        a.push_back(attribute_new(o));
        attribute_set_name(a.back(), "v");
    }
    for (int i = 0; i < depth; ++i) {
        Rule* r = rule_new();
        for (int which : {CLAUSES_PREMISES, CLAUSES_CONCLUSIONS}) {
            Clause c{};
            c.relation = REL_IS;
            c.attribute = a[size_t(which == CLAUSES_PREMISES ? i + 1 : i)];
            c.value_expression = list_create();
            parse_expression(c.value_expression, "yes");
            c.certainty = which == CLAUSES_PREMISES ? 0.2 : 1.0;
            rule_add_clause(r, which, &c);
        }
    }
    const std::string path = tree.root + "chain.kb";
    kb_save(path);
    return path;
}

} // namespace

// A device or a pipe that never ends is read up to a bound and refused as
// unreadable (exit 3), as is a directory, for knowledge bases and fact files.
TEST_F(ProgramFiles, EndlessAndSpecialFilesAreRefused) {
    const std::string fifo = tree.root + "endless.kb";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        signal(SIGPIPE, SIG_DFL);
        FILE* f = fopen(fifo.c_str(), "w");
        const std::string chunk =
            "2001\nCorvane Thessalmount knowledge base file\n" + std::string(65536, 'x');
        while (f && fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {
        }
        _exit(0);
    }
    const std::vector<std::vector<std::string>> cases = {
        {"--batch", "/dev/zero"},
        {"--batch", "/dev/urandom"},
        {"--batch", fifo},
        {"--batch", tree.dir("a directory")},
        {"--batch", SAMPLE, "--facts", "/dev/zero"},
        {"--batch", SAMPLE, "--facts", tree.dir("another")},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[1] + " " + arguments.back());
        const ProgramOutcome o = run(arguments);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 3) << o.err;
        EXPECT_TRUE(scratch_removed());
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
}

// Past the file-size limit a save fails, saying why, with exit 4,
// leaving neither its new file nor the scratch directory.
TEST_F(ProgramFiles, TheFileSizeLimitFailsTheSaveCleanly) {
    const std::string kb = chain_kb(tree, 300);
    ASSERT_GT(std::filesystem::file_size(kb), 65536u);
    const std::string out = tree.dir("out") + "saved.kb";
    const ProgramOutcome o = run({"--batch", kb, "--save-kb", out}, RLIMIT_FSIZE, 65536);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 4);
    EXPECT_TRUE(said(o, msg(2093, out, "File too large"))) << o.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(hidden_files(tree.root + "out").empty());
    EXPECT_TRUE(scratch_removed());
}

// Memory that runs out, wherever it is asked for, is the memory panic:
// message 413, exit 1, no scratch directory left.
TEST_F(ProgramFiles, MemoryRunningOutIsTheMemoryPanic) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // One word whose name needs more than the limit once read and stored.
    const std::string kb = tree.file("huge.kb", "2001\nCorvane Thessalmount knowledge base file\n"
                                                "300\n\n301\n1\n302\n" +
                                                    std::string(24 << 20, 'w') + "\n300\n\n");
    const ProgramOutcome o = run({"--batch", kb, "--goals"}, RLIMIT_AS, 48 << 20);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(said(o, msg(413))) << o.err;
    EXPECT_TRUE(scratch_removed());
}

// However small the stack, a deep search goes on, on fresh stacks, to its
// end; it never overflows. An empty file loads.
TEST_F(ProgramFiles, SmallStacksStillFollowADeepSearchToItsEnd) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers' frames are far larger";
    const std::string kb = chain_kb(tree, 3000);
    const std::string answers = tree.file("chain.answers", "a3000|v: yes\n");
    const std::string empty = tree.file("empty.kb", "");
    for (rlim_t kib : {64, 96, 128, 192, 256, 384, 512, 1024, 8192}) {
        SCOPED_TRACE(kib);
        const ProgramOutcome o = run({"--batch", kb, "--answers", answers, "--option",
                                      "trace_inference=yes", "--backchain", "a0|v"},
                                     RLIMIT_STACK, kib << 10);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(scratch_removed());
        const ProgramOutcome e = run({"--batch", empty}, RLIMIT_STACK, kib << 10);
        EXPECT_EQ(e.signal, 0);
        EXPECT_EQ(e.status, 3);
    }
}

// Saving over a file nobody may write is refused, and says why (exit 4)
// and the file keeps its contents.
TEST_F(ProgramFiles, AReadOnlyFileIsNotReplaced) {
    const std::string target = tree.file("locked.kb", "old");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    const ProgramOutcome o = run({"--batch", SAMPLE, "--save-kb", target});
    EXPECT_EQ(o.status, 4);
    EXPECT_TRUE(said(o, msg(2093, target, "Permission denied"))) << o.err;
    EXPECT_EQ(read_file_text(target), "old");
    EXPECT_TRUE(hidden_files(tree.root).empty());
}
