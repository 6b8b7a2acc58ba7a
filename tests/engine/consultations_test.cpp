// The sample consultations end to end: each knowledge base is the one this
// program makes, and a consultation through the non-interactive mode with
// its answers file ends with exactly its expected facts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "consultations.h"
#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"

namespace {

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string temp_dir() {
    char pattern[] = "/tmp/wyndrell-consult-XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
}

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the program with standard input from /dev/null.
Outcome run(const std::vector<std::string>& arguments, const std::string& dir) {
    const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
    const std::string out = dir + "stdout", err = dir + "stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        dup2(open("/dev/null", O_RDONLY), 0);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

bool updating() {
    const char* update = std::getenv("WYNDRELL_UPDATE_SAMPLES");
    return update && *update;
}

TEST(Consultations, KnowledgeBasesAreTheOnesThisProgramMakes) {
    const std::string dir = temp_dir();
    for (const char* const* name = CONSULTATION_NAMES; *name; ++name) {
        SCOPED_TRACE(*name);
        ASSERT_TRUE(kb_new());
        ASSERT_TRUE(build_consultation(*name));
        const std::string sample = SAMPLES + *name + ".kb";
        const std::string made = updating() ? sample : dir + *name + ".kb";
        ASSERT_TRUE(kb_save(made));
        EXPECT_EQ(slurp(sample), slurp(made));
    }
}

TEST(Consultations, AnswersGiveTheExpectedFacts) {
    const std::string dir = temp_dir();
    for (const char* const* name = CONSULTATION_NAMES; *name; ++name) {
        SCOPED_TRACE(*name);
        const std::string base = SAMPLES + *name;
        const std::string facts = updating() ? base + ".fct" : dir + *name + ".fct";
        Outcome o = run({"--batch", base + ".kb", "--answers", base + ".answers", "--goals", "--save-facts", facts}, dir);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, ""); // every question was answered from the file
        EXPECT_EQ(slurp(base + ".fct"), slurp(facts)) << o.out;
    }
}

// The worked example of the certainty arithmetic, in the car: premises
// answered with 0.8 and 0.6 average to 0.7, the conclusion of 0.9 stores
// 0.63, and the weaker rule's 0.5 for the same value leaves it at 0.63.
TEST(Consultations, WorkedExampleOfCertainties) {
    const std::string dir = temp_dir();
    Outcome o = run({"--batch", SAMPLES + "car.kb", "--answers", SAMPLES + "car.answers", "--goal", "car|fault",
                     "--save-facts", dir + "car.fct"},
                    dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(slurp(dir + "car.fct").find("fault\r\n504\r\nflat battery\r\n505\r\n0.63\r\n"), std::string::npos);
    size_t logged = 0;
    for (size_t at = 0; (at = o.out.find("car fault is flat battery", at)) != std::string::npos; ++at) ++logged;
    EXPECT_EQ(logged, 1u) << o.out; // the 0.5 conclusion changed nothing, so it is not logged
    EXPECT_NE(o.out.find("car fault is flat battery  (certainty 0.63)"), std::string::npos) << o.out;
}

} // namespace
