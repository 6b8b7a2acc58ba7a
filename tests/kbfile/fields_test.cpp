/*
 * Checks the layer that splits the bytes of a knowledge base or fact file into fields and writes
 * fields back out. A reader is given bytes or a file, must detect the separator from the header,
 * and then hands out fields or tag and value pairs until a read returns false. A writer collects
 * its output for a stdio stream and reports trouble when it is flushed, not at the single write.
 * The number parsers and the text check between them decide what either side accepts.
 */
#include "kbfile/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Separator, DetectedAfterTheDigitsUpToTheHeaderLetterInEitherCase) {
    struct Case {
        const char* start;
        const char* separator;
        bool valid;
    };
    // Detection and validity are separate: the characters found are returned even when they are
    // refused, as "\n5" is. Blanks, letters and digits are refused because they can stand in a
    // field's own text. Collecting stops at the header letter, at the end of the text or after
    // four characters, so the fifth control character is left out and the first four still pass.
    const Case cases[] = {
        {"2001\r\nCorvane", "\r\n", true},
        {"2001\nCorvane", "\n", true},
        {"2001\ncorvane", "\n", true}, // header in other letter case
        {"2001\x01\x02\x03\x04"
         "Corvane",
         "\x01\x02\x03\x04", true},
        {"2001Corvane", "", false},       // empty
        {"2001 \nCorvane", " \n", false}, // a blank can stand in a text
        {"2001xCorvane", "x", false},     // a letter
        {"2001\n5Corvane", "\n5", false}, // a digit
        {"2001\x01\x02\x03\x04\x05"
         "Corvane",
         "\x01\x02\x03\x04", true}, // at most four
        {"", "", false},
        {"2001\n", "\n", true},
    };
    for (const Case& c : cases) {
        const std::string separator = detect_separator(c.start);
        EXPECT_EQ(separator, c.separator) << c.start;
        EXPECT_EQ(separator_valid(separator), c.valid) << c.start;
    }
}

TEST(Fields, PairsAreReadWithTheSeparatorAndALastFieldMayLackIt) {
    FieldReader r;
    field_reader_init(&r, "2001\nCorvane\n301\n\n302\nlong text\nabc\n12");
    // Detection consumes nothing: the first pair read afterwards is still 2001 and Corvane.
    ASSERT_TRUE(field_reader_detect(&r));
    std::string_view v;
    int tag;
    ASSERT_TRUE(read_pair(&r, &tag, &v));
    EXPECT_EQ(tag, 2001);
    EXPECT_EQ(v, "Corvane");
    ASSERT_TRUE(read_pair(&r, &tag, &v));
    EXPECT_EQ(tag, 301);
    EXPECT_EQ(v, "");
    ASSERT_TRUE(read_pair(&r, &tag, &v));
    EXPECT_EQ(v, "long text");
    ASSERT_TRUE(read_pair(&r, &tag, &v));
    EXPECT_EQ(tag, -1); // a tag that is no number
    EXPECT_EQ(v, "12");
    EXPECT_FALSE(read_pair(&r, &tag, &v));
}

TEST(Fields, FieldsOfAnyLengthAreReadWhole) {
    const std::string text(100000, 'a');
    FieldReader r;
    field_reader_init(&r, "2001\nCorvane\n" + text + "\n");
    ASSERT_TRUE(field_reader_detect(&r));
    std::string_view v;
    ASSERT_TRUE(read_field(&r, &v));
    ASSERT_TRUE(read_field(&r, &v));
    ASSERT_TRUE(read_field(&r, &v));
    EXPECT_EQ(v.size(), text.size());
}

// Fields of every length about the ones scanned in place, holding the
// separator's first character alone, come back whole for every separator.
TEST(Fields, EveryLengthAndAStraySeparatorCharacter) {
    for (const std::string separator : {"\n", "\r\n", "\x01\x02\x03", "\x01\x01\x02\x03"}) {
        std::vector<std::string> fields;
        for (size_t length = 0; length <= 41; ++length) {
            std::string f(length, 'x');
            // A lone first character must not end the field. It is put in the middle, where an x
            // follows it, and left out for one-character separators, since there it would be a
            // whole separator.
            if (length > 2 && separator.size() > 1) f[length / 2] = separator[0];
            fields.push_back(f);
        }
        std::string bytes = "2001" + separator + "Corvane" + separator;
        for (const std::string& f : fields)
            bytes += f + separator;
        FieldReader r;
        field_reader_init(&r, bytes);
        ASSERT_TRUE(field_reader_detect(&r));
        ASSERT_EQ(r.separator, separator);
        std::string_view v;
        ASSERT_TRUE(read_field(&r, &v));
        ASSERT_TRUE(read_field(&r, &v));
        for (const std::string& f : fields) {
            ASSERT_TRUE(read_field(&r, &v));
            EXPECT_EQ(v, f);
        }
        EXPECT_FALSE(read_field(&r, &v));
    }
}

// A file is read a piece at a time: a separator split between two pieces,
// and a field longer than a piece, still come back whole.
TEST(Fields, AFileIsReadAPieceAtATime) {
    const std::string path = testing::TempDir() + "pieces.kb";
    // The head is 15 bytes. For a piece of 262144 the long field is 262144 - 15 - 1 = 262128
    // bytes, so the '\r' lands at offset 262143, the last of the first piece, and its '\n' opens
    // the next.
    const std::string head = "2001\r\nCorvane\r\n";
    for (size_t piece : {size_t(1) << 18, size_t(1) << 19}) {
        // The '\r' of the third field's separator is a piece's last byte.
        const std::string long_field(piece - head.size() - 1, 'a');
        const std::string longer(3 * piece + 5, 'b');
        {
            // The stream is a temporary that closes at the end of this statement, so the whole
            // file is written before the reader opens it.
            std::ofstream(path, std::ios::binary) << head << long_field << "\r\nB\r\n"
                                                  << longer << "\r\nlast";
        }
        FieldReader r;
        ASSERT_TRUE(field_reader_open(&r, path));
        ASSERT_TRUE(field_reader_detect(&r));
        std::string_view v;
        ASSERT_TRUE(read_field(&r, &v));
        ASSERT_TRUE(read_field(&r, &v));
        ASSERT_TRUE(read_field(&r, &v));
        EXPECT_EQ(v.size(), long_field.size());
        ASSERT_TRUE(read_field(&r, &v));
        EXPECT_EQ(v, "B");
        ASSERT_TRUE(read_field(&r, &v));
        EXPECT_EQ(v, longer);
        ASSERT_TRUE(read_field(&r, &v));
        EXPECT_EQ(v, "last");
        EXPECT_FALSE(read_field(&r, &v));
        // A false from read_field can mean the end or an error; this flag tells them apart.
        EXPECT_FALSE(r.failed);
        field_reader_close(&r);
    }
}

TEST(Numbers, IntegersRealsAndSixteenBitNumbers) {
    struct Case {
        const char* text;
        bool integer;
        long value;
        bool field16;
        uint16_t value16;
    };
    // Leading blanks are skipped and whatever follows the digits is ignored, so " \t-7x" is -7.
    // The 16-bit form takes -32768 to 65535 and wraps negatives: 65536 - 7 = 65529.
    const Case cases[] = {
        {"12", true, 12, true, 12},         {" \t-7x", true, -7, true, 65529},
        {"+5", true, 5, true, 5},           {"", false, 0, false, 0},
        {"abc", false, 0, false, 0},        {"65535", true, 65535, true, 65535},
        {"65536", true, 65536, false, 0},   {"-32768", true, -32768, true, 32768},
        {"-32769", true, -32769, false, 0}, {"99999999999999999999999", true, -1, false, 0},
    };
    for (const Case& c : cases) {
        long v = 0;
        EXPECT_EQ(parse_integer(c.text, &v), c.integer) << c.text;
        // In the table -1 marks a number too large for a long: parsing must succeed, but the value
        // it gives is not checked.
        if (c.integer && c.value != -1) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        uint16_t v16 = 0;
        EXPECT_EQ(parse_field16(c.text, &v16), c.field16) << c.text;
        if (c.field16) {
            EXPECT_EQ(v16, c.value16) << c.text;
        }
    }
    double d = 0;
    EXPECT_TRUE(parse_real(" 0.25", &d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(parse_real("1e-2x", &d));
    EXPECT_EQ(d, 0.01);
    EXPECT_TRUE(parse_real("+3", &d));
    EXPECT_FALSE(parse_real("nan", &d));
    EXPECT_FALSE(parse_real("inf", &d));
    EXPECT_FALSE(parse_real("1e999", &d));
    EXPECT_FALSE(parse_real("x", &d));
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. The result of the flush
// goes to ok.
std::string written(void (*write)(FieldWriter*), const std::string& separator, bool* ok) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    FieldWriter w;
    field_writer_init(&w, f, separator);
    write(&w);
    *ok = field_writer_flush(&w);
    // The stream must be closed before data and size are read, as open_memstream sets them only on
    // a flush or close. The buffer then belongs to the caller, who frees it.
    std::fclose(f);
    std::string out(data, size);
    free(data);
    return out;
}

TEST(Writer, NumbersCertaintiesAndTexts) {
    bool ok;
    const std::string out = written(
        [](FieldWriter* w) {
            write_block_tag(w, 300);
            write_pair_int(w, 301, -12);
            write_pair_certainty(w, 207, 0.333);
            write_pair_certainty(w, 207, 1);
            write_pair_real(w, 610, 0.01);
            write_pair_text(w, 302, "red car");
        },
        "\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "300\n\n301\n-12\n207\n0.33\n207\n1.00\n610\n0.010000\n302\nred car\n");
}

TEST(Writer, ATextThatCouldNotBeReadBackFailsTheWriter) {
    struct Case {
        const char* text;
        const char* separator;
        bool fits;
    };
    // What matters is where the reader would find the first separator. "ends\n" followed by "\n\n"
    // would be cut one character early and leave a stray "\n" for the next field, while "ends\r"
    // followed by "\r\n" still splits in the right place.
    const Case cases[] = {
        {"plain", "\r\n", true},   {"a\r\nb", "\r\n", false},  {"ends\r", "\r\n", true},
        {"ends\n", "\n\n", false}, {"\nstarts", "\n\n", true}, {"", "\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field_text_fits(c.text, c.separator), c.fits) << c.text;
    bool ok;
    written([](FieldWriter* w) { write_pair_text(w, 302, "two\nlines"); }, "\n", &ok);
    EXPECT_FALSE(ok);
}

// Every certainty is written as "%-4.2f" would write it, however it was
// computed.
TEST(Writer, CertaintiesAsPrintfWritesThem) {
    std::vector<double> values;
    for (int h = 0; h <= 100; ++h) {
        values.push_back(h / 100.0);
        // The same hundredths again, parsed from text instead of divided: h = 7 gives "107", then
        // "07", then 0.07. For h = 100 the digits are "00", so 1 is added.
        values.push_back(std::stod("0." + std::to_string(100 + h).substr(1)) + (h == 100));
    }
    for (double v : {0.125, 0.005, 0.015, 0.9 * 0.7, 1.0 / 3, 2.0 / 3, 0.994999, 0.995, 0.0049999,
                     -0.0, 1e-9, 0.7 * 0.9 * 0.9, 0.63 * 0.5, 0.999999999})
        values.push_back(v);
    for (double v : values) {
        // Static, so that the lambda can use it without a capture.
        static double current;
        current = v;
        bool ok;
        const std::string out =
            written([](FieldWriter* w) { write_pair_certainty(w, 207, current); }, "\n", &ok);
        char expected[32];
        std::snprintf(expected, sizeof expected, "207\n%-4.2f\n", v);
        EXPECT_EQ(out, expected) << v;
    }
}

TEST(Writer, ARealThatIsNotFiniteFailsTheWriter) {
    bool ok;
    // The unary plus turns each lambda into a function pointer, giving the list a single element
    // type.
    for (void (*write)(FieldWriter*) : {
             +[](FieldWriter* w) { write_pair_certainty(w, 207, HUGE_VAL); },
             +[](FieldWriter* w) { write_pair_certainty(w, 207, std::nan("")); },
             +[](FieldWriter* w) { write_pair_real(w, 610, -HUGE_VAL); },
         }) {
        const std::string out = written(write, "\n", &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out.find("inf"), std::string::npos);
        EXPECT_EQ(out.find("nan"), std::string::npos);
    }
}

} // namespace
