/*
 * Compares the status report with complete expected texts, once for an empty knowledge base and
 * once for the zoo with changed options, and checks single lines in two further tests. The helper
 * report() writes the file, reads it back and drops the memory lines, so that the rest can be
 * compared exactly. The report reads the globals kb, options and current_kb_path, and the tests
 * set these directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/search_path.h"
#include "fixture.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/rules.h"
#include "platform/paths.h"
#include "reports/status_report.h"

namespace {

class StatusReport : public ::testing::Test {
  protected:
    void SetUp() override { fresh_kb(""); }

    // The report with its memory lines, whose figures vary, left out.
    static std::string report() {
        std::string path;
        // EXPECT_EQ, because this function returns a string and an ASSERT macro needs a void
        // function.
        EXPECT_EQ(make_status_file(&path), REPORT_WRITTEN);
        std::istringstream in(file_bytes(path));
        std::string out, line;
        // getline strips the newline, so it is added back to the lines that are kept. The filter
        // goes by the text " available" alone; a new report line with that text would drop out of
        // the comparisons as well.
        while (std::getline(in, line))
            if (line.find(" available") == std::string::npos) out += line + "\n";
        return out;
    }
};

// Yes-or-no options are listed only while they are on. Tracing and statistics are therefore absent
// here and turn up in the zoo test, where the report of goals, set to 0, disappears.
const char* const DEFAULT_OPTIONS = "Forward chaining after goal commands: yes\n"
                                    "Report of goals after goal commands: yes\n"
                                    "Record conclusions: yes\n"
                                    "Clear values before goal commands: yes\n"
                                    "Forward chaining order: by attribute\n"
                                    "\n"
                                    "Certainty tolerance: 0.01\n"
                                    "Check known values first (default): yes\n"
                                    "Value combining (default): highest\n"
                                    "Premise combining (default): average\n"
                                    "Conclusion combining (default): cumulative\n"
                                    "\n";

TEST_F(StatusReport, EmptyKnowledgeBase) {
    // With an empty path the heading ends in a space. Parts with nothing to tell, such as unsaved
    // changes or the last fact file, are left out together with their blank line. The two blank
    // lines before the closing heading are those on either side of the dropped memory lines.
    EXPECT_EQ(report(), std::string("Status of the knowledge base \n"
                                    "\n"
                                    "File version: 2001\n"
                                    "\n"
                                    "Rules:       0\n"
                                    "Objects:     0\n"
                                    "Attributes:  0\n"
                                    "Words:       0\n"
                                    "Goals:       0\n"
                                    "\n") +
                            DEFAULT_OPTIONS + "\nStatus of the knowledge base \n");
}

TEST_F(StatusReport, ZooWithChangesFactsAndOptions) {
    Zoo zoo;
    // The test sets neither modified flag itself; both "unsaved changes" lines come from the
    // operations build_zoo runs, among them the value it adds to dog's color.
    build_zoo(&zoo);
    current_kb_path = "/kb/zoo.kb";
    kb.missing_references = true;
    kb.current_fact_path = "/kb/zoo.fct";
    options.trace_inference = 1;
    options.show_statistics = 1;
    options.report_goals = 0;
    // 1 is shown as "by rule", against "by attribute" in the default text.
    options.forward_order = 1;
    // 0.125 is an exact binary fraction, so its printed form involves no rounding.
    options.certainty_tolerance = 0.125;
    options.default_check_known_first = 0;
    options.default_stop_when_known = 1;
    options.default_premise_shortcut = 1;
    // Three different methods, so a mix-up would show: a is printed as value combining, b as
    // premise combining and c as conclusion combining.
    options.default_combining_a = COMBINE_LATEST;
    options.default_combining_b = COMBINE_PRODUCT;
    options.default_combining_c = COMBINE_LOWEST;
    // The counts follow from build_zoo: rules r1 to r3 with the inactive r2 included, four objects
    // with two attributes each, and two goals.
    EXPECT_EQ(report(), "Status of the knowledge base /kb/zoo.kb\n"
                        "\n"
                        "Some links were missing when the file was loaded.\n"
                        "\n"
                        "File version: 2001\n"
                        "\n"
                        "The knowledge base has unsaved changes.\n"
                        "The values (facts) have unsaved changes.\n"
                        "\n"
                        "Rules:       3\n"
                        "Objects:     4\n"
                        "Attributes:  8\n"
                        "Words:       20\n"
                        "Goals:       2\n"
                        "\n"
                        "Facts last read from: /kb/zoo.fct\n"
                        "\n"
                        "Trace inference: yes\n"
                        "Forward chaining after goal commands: yes\n"
                        "Record conclusions: yes\n"
                        "Show statistics: yes\n"
                        "Clear values before goal commands: yes\n"
                        "Forward chaining order: by rule\n"
                        "\n"
                        "Certainty tolerance: 0.125\n"
                        "Stop when a value is known (default): yes\n"
                        "Stop at the first true premise group (default): yes\n"
                        "Value combining (default): latest\n"
                        "Premise combining (default): product\n"
                        "Conclusion combining (default): lowest\n"
                        "\n"
                        "\n"
                        "Status of the knowledge base /kb/zoo.kb\n");
}

TEST_F(StatusReport, OnlyTheFlagThatIsSetIsReported) {
    kb.kb_modified = true;
    // "Rules:" has to follow after a single blank line, which leaves no room for the line about
    // facts in between.
    EXPECT_NE(report().find("The knowledge base has unsaved changes.\n\nRules:"),
              std::string::npos);
    // Cleared before the other flag is set, so that the second report shows the facts line alone.
    kb.kb_modified = false;
    kb.facts_modified = true;
    const std::string text = report();
    EXPECT_EQ(text.find("The knowledge base has unsaved changes."), std::string::npos);
    EXPECT_NE(text.find("\nThe values (facts) have unsaved changes.\n\nRules:"), std::string::npos);
}

TEST_F(StatusReport, TheFileHoldsTheMemoryLines) {
    std::string path;
    // Calls make_status_file directly, because report() would filter out the very line this test
    // looks for.
    ASSERT_EQ(make_status_file(&path), REPORT_WRITTEN);
    EXPECT_EQ(path, scratch_dir() + "status.tmp");
    EXPECT_NE(file_bytes(path).find("K of stack memory available\n"), std::string::npos);
}

} // namespace
