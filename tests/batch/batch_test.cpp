// The non-interactive mode as a user runs it: the program itself, its
// standard streams and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

using Outcome = ProgramOutcome;

// The tests append file names straight onto this path, so it has to end in a separator; without
// one, "out.kb" would become the tail of the directory's own name.
std::string temp_dir() {
    return test_temp_dir("batch");
}

Outcome run(const std::vector<std::string>& arguments, const std::string& dir) {
    return run_wyndrell(arguments, dir);
}

// SAMPLE and FACTS are whole file names. DATA is a directory without a trailing slash, so whatever
// is joined to it starts with one.
const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/loan.kb";
const std::string FACTS = std::string(WYNDRELL_TEST_DATA) + "/batch/loan.fct";
const std::string DATA = std::string(WYNDRELL_TEST_DATA);

// Takes one run through option, facts and both saves, then feeds the saved knowledge base to a
// second run to show that nothing was lost on the way.
TEST(Batch, ReadsFactsAndSavesFactsAndTheKnowledgeBase) {
    const std::string dir = temp_dir();
    const Outcome r = run({"--batch", SAMPLE, "--facts", FACTS, "--option", "trace_inference=yes",
                           "--save-facts", dir + "out.fct", "--save-kb", dir + "out.kb"},
                          dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string kb = file_bytes(dir + "out.kb"), facts = file_bytes(dir + "out.fct");
    EXPECT_NE(kb.find("Corvane Thessalmount knowledge base file"), std::string::npos);
    // Reading the fact file made its separator (line feed) the one for saving.
    EXPECT_EQ(kb.find('\r'), std::string::npos);
    // trace_inference is option 601 and its yes is saved as 1. The line feeds in the pattern make
    // both numbers whole lines, so 1601 or 10 could not match by accident.
    EXPECT_NE(kb.find("\n601\n1\n"), std::string::npos); // the option set
    EXPECT_NE(kb.find("\n30000\n"), std::string::npos);  // the fact read
    EXPECT_NE(facts.find("Corvane Thessalmount fact file"), std::string::npos);
    EXPECT_NE(facts.find("\n9000\n"), std::string::npos);
    // The knowledge base saved reads back and saves the same again.
    const Outcome again = run({dir + "out.kb", "--save-kb", dir + "again.kb"}, dir);
    // The second run was given neither --option nor --facts, so the setting and the fact can reach
    // again.kb only by way of out.kb.
    EXPECT_EQ(again.status, 0) << again.err;
    // Comparing the bytes also catches a field that is loaded but written back differently, which
    // searching for single lines would miss.
    EXPECT_EQ(file_bytes(dir + "again.kb"), kb);
}

TEST(Batch, ExitStatusesAndMessages) {
    const std::string dir = temp_dir();
    ASSERT_EQ(mkdir((dir + "folder").c_str(), 0700), 0);
    const std::string folder = dir + "folder";
    const std::string blank = DATA + "/kbfile/blank_separator.kb";
    const std::string stranger = DATA + "/batch/stranger.fct";
    const std::string codes = DATA + "/kbfile/codes.kb";
    const std::string loop = DATA + "/kbfile/object_loop.kb";
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err; // what standard error begins with
    } cases[] = {
        {{"--batch"}, 2, "wyndrell: Name a knowledge base"},
        {{"--batch", SAMPLE, "--bogus"}, 2, "wyndrell: Unknown option --bogus"},
        // The screen refuses an option it does not know before it starts.
        {{"-x", SAMPLE}, 2, "wyndrell: Unknown option -x. Try --help."},
        {{"--batch", SAMPLE, "--facts"}, 2, "wyndrell: The option --facts needs a value"},
        {{"--batch", SAMPLE, SAMPLE}, 2, "wyndrell: Only one knowledge base"},
        {{"--batch", SAMPLE, "--option", "no_such_option=1"},
         2,
         "wyndrell: no_such_option=1 is not"},
        {{"--batch", SAMPLE, "--option", "604=maybe"}, 2, "wyndrell: 604=maybe is not"},
        {{"--batch", SAMPLE, "--option", "604"}, 2, "wyndrell: 604 is not"},
        // Files that cannot be read name the file and the system's reason.
        {{"--batch", dir + "missing.kb"},
         3,
         "wyndrell: The knowledge base " + dir + "missing.kb could not be found."},
        {{"--batch", folder},
         3,
         "wyndrell: The knowledge base " + folder + " could not be loaded: Is a directory."},
        {{"--batch", FACTS}, 3, "wyndrell: " + FACTS + ": This file is not a knowledge-base file."},
        {{"--batch", blank}, 3, "wyndrell: " + blank + ": This file is not a knowledge-base file."},
        {{"--batch", SAMPLE, "--facts", dir + "missing.fct"},
         3,
         "wyndrell: The file " + dir + "missing.fct cannot be read: No such file or directory."},
        {{"--batch", SAMPLE, "--facts", folder},
         3,
         "wyndrell: The file " + folder + " cannot be read: Is a directory."},
        {{"--batch", SAMPLE, "--facts", SAMPLE},
         3,
         "wyndrell: " + SAMPLE + ": This file is not a fact file."},
        {{"--batch", SAMPLE, "--save-kb", dir + "no/such/dir.kb"},
         4,
         "wyndrell: The knowledge base could not be saved to " + dir +
             "no/such/dir.kb: No such file or directory."},
        {{"--batch", SAMPLE, "--save-kb", folder},
         4,
         "wyndrell: The knowledge base could not be saved to " + folder + ": Is a directory."},
        {{"--batch", SAMPLE, "--save-facts", dir + "no/such/dir.fct"},
         4,
         "wyndrell: The facts could not be saved to " + dir +
             "no/such/dir.fct: No such file or directory."},
        // Facts for attributes this knowledge base lacks are reported; the run goes on.
        {{"--batch", SAMPLE, "--facts", stranger, "--save-kb", dir + "s.kb"},
         0,
         "wyndrell: " + stranger + ": Some facts name objects"},
        // A damaged file loads with its warning, which names a parent cycle too.
        {{"--batch", codes}, 0, "wyndrell: " + codes + ": Parts of the file made no sense"},
        {{"--batch", loop},
         0,
         "wyndrell: " + loop +
             ": Parts of the file made no sense (links to records it does not hold, an object "
             "among its own ancestors"},
        // The first failing action ends the run.
        {{"--batch", SAMPLE, "--option", "x=1", "--save-kb", dir + "never.kb"}, 2, "wyndrell: x=1"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments, dir);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(file_bytes(dir + "s.kb").size() > 0);
    EXPECT_EQ(access((dir + "never.kb").c_str(), F_OK), -1);
}

// Saving over the file of a damaged load keeps the file as it was as
// NAME~ and says so; the file saved then loads clean and asks nothing.
TEST(Batch, SavingOverADamagedFileKeepsTheFileAsItWas) {
    const std::string dir = temp_dir();
    std::string bytes = file_bytes(std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb");
    const size_t at = bytes.find("\r\n", 300);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 'x'; // one separator byte: the loader drops what follows
    std::ofstream(dir + "car.kb", std::ios::binary) << bytes;
    const Outcome r = run({"--batch", dir + "car.kb", "--save-kb", dir + "car.kb"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("car.kb was loaded with parts left out or repaired"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kept as car.kb~"), std::string::npos) << r.err;
    EXPECT_EQ(file_bytes(dir + "car.kb~"), bytes);
    EXPECT_LT(file_bytes(dir + "car.kb").size(), bytes.size());

    const Outcome again = run({"--batch", dir + "car.kb", "--save-kb", dir + "car.kb"}, dir);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(file_bytes(dir + "car.kb~"), bytes);
}

// Every option that writes a file takes "-" for standard output and writes
// a device or a pipe where it is, with no new file beside it; a regular
// file is still replaced whole.
TEST(Batch, SavesGoToStandardOutputDevicesAndPipes) {
    const std::string dir = temp_dir();
    const std::string facts_header = "2001\r\nCorvane Thessalmount fact file\r\n";
    const std::string kb_header = "2001\r\nCorvane Thessalmount knowledge base file\r\n";
    const struct {
        const char* option;
        const std::string& header;
    } kinds[] = {{"--save-facts", facts_header}, {"--save-kb", kb_header}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.option);
        for (const char* name : {"-", "/dev/stdout"}) {
            const Outcome r = run({"--batch", SAMPLE, "--list", "goals", k.option, name}, dir);
            EXPECT_EQ(r.status, 0) << name << ": " << r.err;
            // After what the actions before it wrote, not over it.
            const size_t at = r.out.find(k.header);
            EXPECT_NE(at, std::string::npos) << name;
            EXPECT_GT(at, 0u) << name;
        }
        const Outcome null = run({"--batch", SAMPLE, k.option, "/dev/null"}, dir);
        EXPECT_EQ(null.status, 0) << null.err;

        // A FIFO is written where it is, for the reader at its other end.
        const std::string fifo = dir + "fifo";
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const pid_t reader = fork();
        if (reader == 0) {
            std::ifstream in(fifo, std::ios::binary);
            std::ofstream(dir + "from_fifo", std::ios::binary) << in.rdbuf();
            _exit(0);
        }
        const Outcome piped = run({"--batch", SAMPLE, k.option, fifo}, dir);
        int status = 0;
        waitpid(reader, &status, 0);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(file_bytes(dir + "from_fifo").rfind(k.header, 0), 0u);
        struct stat st {};
        ASSERT_EQ(stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// The goal actions clear every value first, facts read before them
// included, as the help says; the option it names keeps them.
TEST(Batch, FactsReadBeforeTheGoalsAreClearedUnlessTheOptionKeepsThem) {
    const std::string dir = temp_dir();
    const Outcome help = run({"--help"}, dir);
    EXPECT_NE(help.out.find("clear_before_goals=no"), std::string::npos) << help.out;
    const std::string debt_question = "How much is owed?";
    const Outcome cleared = run({"--batch", SAMPLE, "--facts", FACTS, "--goals"}, dir);
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_NE(cleared.err.find(debt_question), std::string::npos) << cleared.err;
    const Outcome kept = run(
        {"--batch", SAMPLE, "--option", "clear_before_goals=no", "--facts", FACTS, "--goals"}, dir);
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.err.find(debt_question), std::string::npos) << kept.err;
}

// Started in a working directory deeper than PATH_MAX, the program still
// finds and opens a knowledge base named by a relative path.
TEST(Batch, ARelativeNameOpensFromAWorkingDirectoryDeeperThanPathMax) {
    const std::string dir = temp_dir();
    const std::string step(200, 'd');
    ASSERT_GT(dir.size() + 25 * (step.size() + 1), size_t(PATH_MAX));
    const std::string sample = file_bytes(SAMPLE);
    // In the child: no path that long can be named, so each step is made
    // and entered from the one before.
    const auto enter_deep = [&] {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (int i = 0; i < 25; ++i)
            if ((mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) || chdir(step.c_str()) != 0)
                _exit(126);
        std::ofstream("loan.kb", std::ios::binary) << sample;
    };
    const Outcome r = run_wyndrell({"--batch", "loan.kb", "--list", "goals"}, dir, "", enter_deep);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Goals of the knowledge base loan.kb", 0), 0u) << r.out;
    // Taken down step by step too, since no path names its bottom.
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(1);
        int depth = 0;
        while (depth < 25 && chdir(step.c_str()) == 0)
            ++depth;
        unlink("loan.kb");
        for (; depth > 0; --depth)
            if (chdir("..") != 0 || rmdir(step.c_str()) != 0) _exit(1);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

// A setting that is not one lists every option with the values it takes,
// and the order is taken as the status report writes it.
TEST(Batch, OptionsAreListedAndTakenAsTheStatusReportShowsThem) {
    const std::string dir = temp_dir();
    Outcome r = run({"--batch", SAMPLE, "--option", "forward_order=sideways"}, dir);
    EXPECT_EQ(r.status, 2);
    // Each expected line is searched for with a line feed on both sides, so the column spacing and
    // the end of the line count too.
    for (const char* line :
         {"  trace_inference           601 no/yes",
          "  forward_order             606 attribute/rule",
          "  certainty_tolerance       610 a number from 0 up",
          "  default_combining_a       611 latest/highest/lowest/average/cumulative/product"})
        EXPECT_NE(r.err.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                  << r.err;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        // Lines with the program's prefix quote what the user typed, so their length is not
        // limited; the rest of the listing must fit 80 columns.
        if (line.rfind("wyndrell: ", 0) == 0) continue;
        EXPECT_LE(line.size(), 80u) << line;
    }
    // The list offers "rule", yet "by rule" must be accepted as well, because that is the wording
    // the status report prints.
    r = run({"--batch", SAMPLE, "--option", "forward_order=by rule", "--list", "status"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Forward chaining order: by rule"), std::string::npos) << r.out;
}

// The knowledge base of three rules that docs/file-format.md shows, written
// out as a reader of that page would: it loads without a warning, consults
// as the page says, and is in the layout Wyndrell writes.
TEST(Batch, TheDocumentedKnowledgeBaseOfThreeRules) {
    const std::string dir = temp_dir();
    std::istringstream page(file_bytes(std::string(WYNDRELL_SOURCE_DIR) + "/docs/file-format.md"));
    std::string line, kb;
    bool seen = false, inside = false;
    while (std::getline(page, line)) {
        if (line.find("Save this as `lamp.kbs`") != std::string::npos) seen = true;
        if (seen && !inside && line.rfind("    # The lamp", 0) == 0) inside = true;
        if (!inside) continue;
        if (line.rfind("    ", 0) != 0 && !line.empty()) break;
        kb += (line.empty() ? line : line.substr(4)) + "\n";
    }
    while (kb.size() > 1 && kb.substr(kb.size() - 2) == "\n\n")
        kb.pop_back();
    ASSERT_NE(kb.find("goal lamp|fault"), std::string::npos) << kb;
    std::ofstream(dir + "lamp.kbs") << kb;
    std::ofstream(dir + "lamp.answers") << "lamp|switch: on\nlamp|bulb: is not glows @ 0.8\n";
    Outcome r =
        run({"--batch", dir + "lamp.kbs", "--answers", dir + "lamp.answers", "--goals"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("lamp fault is the bulb has burnt out  (certainty 0.90)\n", 0), 0u)
        << r.out;
    r = run({"--batch", dir + "lamp.kbs", "--goals"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Is the switch on?\nChoices:\n  on, is not on\n"), std::string::npos)
        << r.err;
    r = run({"--batch", dir + "lamp.kbs", "--save-kb", dir + "again.kbs"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_bytes(dir + "again.kbs"), kb);
}

TEST(Batch, HelpAndVersion) {
    const std::string dir = temp_dir();
    const Outcome help = run({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The option texts include their value names, so a change to the wording of the help has to be
    // made here too.
    for (const char* option :
         {"-B, -b, --mono", "--no-mouse", "--batch", "--facts FILE", "--option NAME=VALUE",
          "--save-facts FILE", "--save-kb FILE", "--answers FILE", "--goal OBJECT|ATTRIBUTE",
          "--list KIND", "--help", "--version", "Exit status:"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.out.rfind("Usage: wyndrell", 0), 0u);
    // Every line fits 80 columns, and the help names no menu command.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.find(" does"), std::string::npos) << line;
    }
    // A knowledge base named on the same command line must not keep --version from answering.
    const Outcome version = run({SAMPLE, "--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("wyndrell ", 0), 0u);
}

} // namespace
