/*
 * Covers the life of a report file: report_begin opens it in the scratch directory, report_line
 * adds lines with or without a marker, and report_end settles whether it stays. A finished report
 * is kept and can be copied without its markers, while a failed or stopped one is removed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/search_path.h"
#include "fixture.h"
#include "platform/paths.h"
#include "reports/report_file.h"

namespace {

TEST(ReportFiles, CopyDropsMarkersOnlyAtLineStarts) {
    ReportFile report;
    ASSERT_TRUE(report_begin(&report, VIEWER_RULES, "copy.tmp"));
    const std::string long_line(5000, 'x');
    // The copy reads 4095 characters at a time: this line's second read
    // begins with the marker byte, which is not at a line start.
    const std::string chunk_line = std::string(4095, 'y') + "\x01 inside";
    report_line(&report, "plain");
    report_line(&report, "marked", true);
    report_line(&report, std::string("inner \x01 stays"), true);
    // Longer than one read, with the marker byte as its last character, so that byte has to
    // survive far from the line start.
    report_line(&report, long_line + "\x01", true);
    report_line(&report, chunk_line);
    // The leading marker shifts the reads by one: the first takes the marker and 4094 y's, the
    // second starts with the last y.
    report_line(&report, chunk_line, true);
    report_line(&report, "");
    ASSERT_EQ(report_end(&report, true), REPORT_WRITTEN);

    std::string copy_name = "copy.out";
    ASSERT_TRUE(scratch_file_path(&copy_name));
    FILE* out = std::fopen(copy_name.c_str(), "w");
    ASSERT_TRUE(copy_report(report.path, out));
    std::fclose(out);
    EXPECT_EQ(file_bytes(copy_name), "plain\nmarked\ninner \x01 stays\n" + long_line + "\x01\n" +
                                         chunk_line + "\n" + chunk_line + "\n\n");
}

TEST(ReportFiles, AFailedWriteIsNoFinishedReport) {
    // The stream of a full disk: every write fails.
    std::string name = "full.tmp";
    ASSERT_TRUE(scratch_file_path(&name));
    ReportFile report{std::fopen("/dev/full", "w"), name};
    ASSERT_NE(report.stream, nullptr);
    report_line(&report, std::string(10000, 'x'));
    // The report is declared finished, but buffered output may meet the full disk only when it is
    // flushed, so the outcome has to come from the stream and not from the argument.
    EXPECT_EQ(report_end(&report, true), REPORT_FAILED);
    EXPECT_FALSE(file_exists(name));
}

TEST(ReportFiles, AStoppedReportIsRemoved) {
    ReportFile report;
    ASSERT_TRUE(report_begin(&report, VIEWER_WORDS, "stopped.tmp"));
    report_line(&report, "half");
    // false says that the writing was broken off, and the half-written file goes.
    EXPECT_EQ(report_end(&report, false), REPORT_STOPPED);
    EXPECT_FALSE(file_exists(report.path));
}

} // namespace
