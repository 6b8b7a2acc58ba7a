/*
 * Checks reading a text file by line number with the help of a sparse index. Most tests fill a
 * temporary file through Lines, then index, seek and read back; since each line holds its own
 * number, the text read shows where a seek landed. seek_lines_read tells how many lines a seek had
 * to pass over, which shows whether it used the index. The tests with raw bytes settle what counts
 * as a line and what a copy keeps.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/line_file.h"

namespace {

// Owns the temporary stream, which the system deletes once the destructor closes it.
struct Lines {
    LineFile file;
    explicit Lines(int n, const std::string& text = "line ") {
        line_file_init(&file, tmpfile());
        // Every seventh line is written with a marker. The reads expect plain text throughout, so
        // a marker that was not stripped would show.
        for (int i = 1; i <= n; ++i)
            append_line(&file, i % 7 == 0, (text + std::to_string(i)).c_str());
    }
    ~Lines() { fclose(file.stream); }
    std::string next() {
        char buf[700];
        // "<end>" cannot be mistaken for a line, as the lines written here begin with other text.
        return read_line(buf, sizeof buf, &file) ? buf : "<end>";
    }
};

} // namespace

TEST(LineFile, IndexRecordsEveryFiftiethLineAndSeeksFromIt) {
    Lines l(120);
    EXPECT_EQ(index_lines(&l.file), 120u);
    ASSERT_EQ(l.file.line_index.size(), 2u);
    EXPECT_EQ(l.file.current_line, 1u);
    ASSERT_TRUE(seek_line(&l.file, 117));
    EXPECT_EQ(seek_lines_read(&l.file), 17u);
    EXPECT_EQ(l.next(), "line 117");
    EXPECT_EQ(l.file.current_line, 118u);
    // Forward from line 60 to 80 reads on without seeking back.
    ASSERT_TRUE(seek_line(&l.file, 60));
    EXPECT_EQ(seek_lines_read(&l.file), 10u);
    ASSERT_TRUE(seek_line(&l.file, 80));
    EXPECT_EQ(seek_lines_read(&l.file), 20u);
    EXPECT_EQ(l.next(), "line 80");
    // Backwards goes to the nearest entry.
    ASSERT_TRUE(seek_line(&l.file, 3));
    EXPECT_EQ(l.next(), "line 3");
}

TEST(LineFile, SeekPastTheEndLeavesTheFileAtItsEnd) {
    Lines l(120);
    index_lines(&l.file);
    EXPECT_FALSE(seek_line(&l.file, 200));
    // One past the last line. The second seek fails as well: 121 is the position at the end, but
    // no line starts there.
    EXPECT_EQ(l.file.current_line, 121u);
    EXPECT_EQ(l.next(), "<end>");
    EXPECT_FALSE(seek_line(&l.file, 121));
}

TEST(LineFile, MarkersLongLinesCarriageReturnsAndNoFinalNewline) {
    LineFile f;
    FILE* s = tmpfile();
    line_file_init(&f, s);
    std::string long_line(700, 'a');
    fputs("\x01marked\r\nplain\n", s);
    fputs(long_line.c_str(), s);
    fputs("\nlast", s);
    // The marked line, the plain one, two pieces of the long one, and "last", which counts without
    // a newline.
    EXPECT_EQ(index_lines(&f), 5u);
    char buf[700];
    // A null pointer stands for a piece of the long line, whose length is checked further down.
    const char* want[] = {"marked", "plain", nullptr, nullptr, "last"};
    for (const char* w : want) {
        ASSERT_TRUE(read_line(buf, sizeof buf, &f));
        if (w) {
            EXPECT_STREQ(buf, w);
        }
    }
    EXPECT_FALSE(read_line(buf, sizeof buf, &f));
    // The 700 characters are one line of 599 and one of 101.
    ASSERT_TRUE(seek_line(&f, 3));
    read_line(buf, sizeof buf, &f);
    EXPECT_EQ(std::string(buf).size(), LINE_READ_MAX);
    read_line(buf, sizeof buf, &f);
    EXPECT_EQ(std::string(buf).size(), 101u);
    fclose(s);
}

TEST(LineFile, EmptyFile) {
    Lines l(0);
    EXPECT_EQ(index_lines(&l.file), 0u);
    EXPECT_FALSE(seek_line(&l.file, 1));
    EXPECT_EQ(l.next(), "<end>");
}

TEST(LineFile, AppendKeepsTheIndexAndPositionInStep) {
    Lines l(49);
    EXPECT_TRUE(l.file.line_index.empty());
    append_line(&l.file, false, "fifty");
    ASSERT_EQ(l.file.line_index.size(), 1u);
    EXPECT_EQ(l.file.current_line, 51u);
    ASSERT_TRUE(seek_line(&l.file, 50));
    EXPECT_EQ(l.next(), "fifty");
    ASSERT_TRUE(seek_line(&l.file, 10));
    EXPECT_EQ(l.next(), "line 10");
    append_line(&l.file, false, "fifty-one");
    ASSERT_TRUE(seek_line(&l.file, 51));
    EXPECT_EQ(l.next(), "fifty-one");
}

TEST(LineFile, LargeFilesAreIndexedThroughout) {
    Lines l(12000);
    index_lines(&l.file);
    ASSERT_TRUE(seek_line(&l.file, 11999));
    EXPECT_LE(seek_lines_read(&l.file), 49u);
    EXPECT_EQ(l.next(), "line 11999");
}

TEST(LineFile, CopyDropsMarkersAndRestoresThePosition) {
    Lines l(14);
    index_lines(&l.file);
    // Moves off the start so that the read after the copy, which uses the same stream, can show
    // that the position came back.
    seek_line(&l.file, 5);
    const std::string out = testing::TempDir() + "copy.txt";
    ASSERT_TRUE(copy_text_file(l.file.stream, out));
    EXPECT_EQ(l.next(), "line 5");
    FILE* f = fopen(out.c_str(), "r");
    ASSERT_TRUE(f);
    char buf[64];
    int n = 0;
    while (fgets(buf, sizeof buf, f)) {
        ++n;
        EXPECT_NE(buf[0], LINE_MARKER);
        EXPECT_EQ(std::string(buf), "line " + std::to_string(n) + "\n");
    }
    EXPECT_EQ(n, 14);
    fclose(f);
    EXPECT_FALSE(copy_text_file(nullptr, out));
    EXPECT_FALSE(copy_text_file(l.file.stream, "/nonexistent-dir/x.txt"));
}

// A NUL byte in a line reads as a blank, and the rest of the line stays;
// a copy keeps the bytes as they are. A line break inside a text written
// as one line is written as '?', so the text stays one line.
TEST(LineFile, NulBytesAndLineBreaksInsideALine) {
    LineFile f;
    FILE* s = tmpfile();
    line_file_init(&f, s);
    // The length is given because the text holds NUL bytes, at which a plain C string would end.
    const std::string with_nul("ab\0cd\n\x01\0marked\n", 15);
    fwrite(with_nul.data(), 1, with_nul.size(), s);
    append_line(&f, false, "two\nlines\r");
    // Written straight to the stream, past the LineFile; index_lines then finds it as the fourth
    // line.
    put_line(s, true, std::string_view("x\ny", 3));
    EXPECT_EQ(index_lines(&f), 4u);
    char buf[64];
    const char* want[] = {"ab cd", " marked", "two?lines?", "x?y"};
    for (const char* w : want) {
        ASSERT_TRUE(read_line(buf, sizeof buf, &f));
        EXPECT_STREQ(buf, w);
    }
    const std::string out = testing::TempDir() + "nul_copy.txt";
    ASSERT_TRUE(copy_text_file(s, out));
    FILE* copy = fopen(out.c_str(), "rb");
    ASSERT_TRUE(copy);
    std::string bytes(64, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), copy));
    fclose(copy);
    // Only the marker is gone: 6, 8, 11 and 4 bytes make 29, with both NUL bytes kept.
    EXPECT_EQ(bytes, std::string("ab\0cd\n\0marked\ntwo?lines?\nx?y\n", 29));
    fclose(s);
}
