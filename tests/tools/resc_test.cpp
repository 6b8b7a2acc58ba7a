/*
 * Tests the form compiler and the resource reader against each other. parse_forms turns form
 * descriptions into sources or errors, build_resources packs them into bytes, and
 * resource_load_form reads a form back from the file named by res_path. The fixture compiles one
 * small source for each of its tests, which then compare fields, ask for absent positions or
 * damage the bytes. The last two tests check the parser's refusals and the forms built with the
 * program. Because res_path and the open file are shared state, a change of file goes together
 * with resource_close.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "core/resource.h"
#include "resc_compile.h"

namespace {

// Position 4 is left out on purpose to make a hole in the directory. The fields leave out
// different keys so that the defaults show, and the last one gives its type and layout as plain
// numbers.
const char* const SOURCE = "# two forms, a gap between them\n"
                           "form position=0 lines=12 spare=7 title=\"Rule \\\"A\\\"\"\n"
                           "field row=4 column=3 width=10 type=label text=\"Name:\"\n"
                           "field group=5 number=101 row=6 column=14 height=2 width=40 shown=0 "
                           "type=text layout=box text=\"unused\"\n"
                           "field group=101 number=102 row=9 column=60 width=3 type=button\n"
                           "field number=103 row=10 column=3 width=8 type=2 layout=3\n"
                           "end\n"
                           "\n"
                           "form position=8 lines=1 title=\"\"\n"
                           "end\n";

// Keeps the intact compiled bytes beside the temporary tree, so a test can write shortened or
// altered copies and still have the original to start from.
struct ResourceTest : ::testing::Test {
    TempTree t;
    std::string bytes;
    void SetUp() override {
        std::vector<FormSource> forms;
        std::vector<SourceError> errors;
        ASSERT_TRUE(parse_forms(SOURCE, &forms, &errors)) << errors[0].line << errors[0].text;
        bytes = build_resources(forms);
        use(bytes);
    }
    // Runs before the member t is destroyed, so the file is closed and the path forgotten before
    // its directory is removed.
    void TearDown() override {
        resource_close();
        res_path.clear();
    }
    // The same file name is written again on each call, so the old file is closed first; otherwise
    // a later load could still read the earlier contents.
    void use(const std::string& contents) {
        resource_close();
        res_path = t.file("wyndrell.res", contents);
    }
};

TEST_F(ResourceTest, RoundTripFieldByField) {
    FormResource form;
    ASSERT_TRUE(resource_load_form(0, &form));
    EXPECT_EQ(form.lines, 12);
    EXPECT_EQ(form.spare, 7);
    EXPECT_EQ(form.title, "Rule \"A\"");
    ASSERT_EQ(form.fields.size(), 4u);
    // Values follow the record's order: group, number, row, column, height, width, shown, type,
    // pointer, layout. Keys left out of the source appear as their defaults, so the first label
    // has group 0, number 0, height 1 and shown 1.
    struct Expected {
        FieldRecord r;
        const char* text;
    } expected[] = {
        {{0, 0, 4, 3, 1, 10, 1, FIELD_LABEL, 0, 0}, "Name:"},
        {{5, 101, 6, 14, 2, 40, 0, FIELD_TEXT, 0, FIELD_LAYOUT_BOX}, "unused"},
        {{101, 102, 9, 60, 1, 3, 1, FIELD_BUTTON, 0, 0}, ""},
        {{0, 103, 10, 3, 1, 8, 1, FIELD_CHOICE, 0, 3}, ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        const FieldRecord& got = form.fields[i].record;
        const FieldRecord& want = expected[i].r;
        EXPECT_EQ(got.group, want.group) << i;
        EXPECT_EQ(got.number, want.number) << i;
        EXPECT_EQ(got.row, want.row) << i;
        EXPECT_EQ(got.column, want.column) << i;
        EXPECT_EQ(got.height, want.height) << i;
        EXPECT_EQ(got.width, want.width) << i;
        EXPECT_EQ(got.shown, want.shown) << i;
        EXPECT_EQ(got.type, want.type) << i;
        EXPECT_EQ(got.pointer, 0u) << i;
        EXPECT_EQ(got.layout, want.layout) << i;
        EXPECT_EQ(form.fields[i].text, expected[i].text) << i;
        unsigned char encoded[FIELD_RECORD_SIZE];
        field_record_encode(got, encoded);
        // Encoding the decoded record must give back the stored bytes, which ties the encoder and
        // the reader to one layout.
        EXPECT_EQ(0, std::memcmp(encoded, form.fields[i].raw, FIELD_RECORD_SIZE)) << i;
    }
    // The raw bytes are little-endian, in the record's order.
    const unsigned char* raw = form.fields[1].raw;
    EXPECT_EQ(raw[0], 5);
    EXPECT_EQ(raw[2], 101);
    EXPECT_EQ(raw[10], 40);
    // The layout sits at byte 20: eight two-byte values fill bytes 0 to 15 and the pointer takes
    // 16 to 19.
    EXPECT_EQ(raw[20], 1);

    ASSERT_TRUE(resource_load_form(8, &form));
    EXPECT_EQ(form.lines, 1);
    EXPECT_EQ(form.title, "");
    // The same form object held four fields from the load before, so a load must replace the old
    // fields and not add to them.
    EXPECT_TRUE(form.fields.empty());
}

TEST_F(ResourceTest, RefusedPositions) {
    FormResource form;
    form.title = "untouched";
    // All of these are multiples of 4, so they are refused for having no form: 4 is the hole in
    // the directory and the others lie far beyond its last position, 8.
    for (uint16_t position : {4, 0x8000, 0xfffc, 60000})
        EXPECT_FALSE(resource_load_form(position, &form)) << position;
    // A refused load leaves the caller's form as it was.
    EXPECT_EQ(form.title, "untouched");
    EXPECT_FALSE(resource_load_form(0, nullptr));
    res_path = t.root + "missing.res";
    // Position 0 exists in the good file, so that file must be closed for the refusal to come from
    // the missing one.
    resource_close();
    EXPECT_FALSE(resource_load_form(0, &form));
}

// Overwrites four bytes in place, lowest byte first: 0xfffffff0 becomes f0 ff ff ff. The string
// must already reach at + 3.
void put32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*s)[at + size_t(i)] = char(v >> (8 * i));
}
// The two-byte counterpart: 300 is 0x012c and is stored as 2c 01.
void put16(std::string* s, size_t at, uint16_t v) {
    (*s)[at] = char(v);
    (*s)[at + 1] = char(v >> 8);
}

TEST_F(ResourceTest, CorruptFilesGiveRefusedForms) {
    FormResource form;
    // Every truncation of the file refuses the form that reaches its end.
    for (size_t length = 0; length < bytes.size(); ++length) {
        use(bytes.substr(0, length));
        EXPECT_FALSE(resource_load_form(8, &form)) << length;
        const bool first_whole = length >= bytes.size() - 8; // form 8 takes the last 8 bytes
        // The first form must still load when only the last one is cut, so damage to one form does
        // not refuse another.
        EXPECT_EQ(resource_load_form(0, &form), first_whole) << length;
    }
    // The directory holds positions 0, 4 and 8; the first form follows with
    // its 8-byte title.
    const size_t form0 = 12;
    // at counts from the start of the file. Within a form, lines and spare take 4 bytes, the title
    // length 2 and the title 8, then the field count takes 2. The first record follows with 22
    // bytes, which puts its text length at 12 + 38 = 50. Values such as 255 and 250 are allowed
    // lengths, so only the end of the file can refuse them.
    struct Patch {
        const char* what;
        size_t at;
        int width;
        uint32_t value;
    } patches[] = {
        {"offset past the end", 0, 4, 0xfffffff0u},
        {"offset just inside the end", 0, 4, uint32_t(bytes.size() - 2)},
        {"title longer than 255", form0 + 4, 2, 256},
        {"title past the end", form0 + 4, 2, 255},
        {"field count too large", form0 + 6 + 8, 2, 0xffff},
        {"field text longer than 255", form0 + 6 + 8 + 2 + 22, 2, 300},
        {"field text past the end", form0 + 6 + 8 + 2 + 22, 2, 250},
    };
    for (const Patch& p : patches) {
        // Each patch starts from the intact bytes, so a refusal belongs to that patch alone.
        std::string corrupt = bytes;
        if (p.width == 4) {
            put32(&corrupt, p.at, p.value);
        } else {
            put16(&corrupt, p.at, uint16_t(p.value));
        }
        use(corrupt);
        EXPECT_FALSE(resource_load_form(0, &form)) << p.what;
    }
}

TEST(Resc, RefusesBadInput) {
    const std::string form = "form position=0 lines=1 title=\"F\"\n";
    struct Case {
        std::string source;
        int line;
        const char* why;
    } cases[] = {
        {"frm position=0\n", 1, "begins with form, field or end"},
        {"form position=0 lines=1\nend\n", 1, "'title' is missing"},
        {"form position=6 lines=1 title=\"F\"\nend\n", 1, "multiple of 4"},
        {"form position=32768 lines=1 title=\"F\"\nend\n", 1, "'position' must be a number"},
        {"form position=0 lines=1 title=F\nend\n", 1, "quoted text"},
        {"form position=0 lines=1 title=\"" + std::string(256, 't') + "\"\nend\n", 1, "256 bytes"},
        {form + "end\nform position=0 lines=2 title=\"G\"\nend\n", 3, "already used on line 1"},
        {form + "field row=4 column=3 width=5 type=label colour=3\nend\n", 2,
         "unknown key 'colour'"},
        {form + "field row=4 row=5 column=3 width=5 type=label\nend\n", 2, "'row' is given twice"},
        {form + "field column=3 width=5 type=label\nend\n", 2, "'row' is missing"},
        {form + "field row=4 column=3 width=5 type=menu\nend\n", 2, "'type' must be a number"},
        {form + "field row=70000 column=3 width=5 type=text\nend\n", 2, "'row' must be a number"},
        {form + "field row=4 column=3 width=5 type=text layout=round\nend\n", 2, "'layout'"},
        {form + "field row=4 column=3 width=5 type=label text=\"" + std::string(300, 'x') +
             "\"\nend\n",
         2, "300 bytes"},
        {form + "field row=4 column=3 width=5 type=label text=\"open\nend\n", 2, "no closing"},
        {form + "field row=4 column=3 width 5 type=label\nend\n", 2, "key=value"},
        {"field row=4 column=3 width=5 type=label\n", 1, "outside a form"},
        {"end\n", 1, "'end' without a form"},
        {form + "end now\n", 2, "follows 'end'"},
        {form, 1, "has no 'end'"},
    };
    for (const Case& c : cases) {
        std::vector<FormSource> forms;
        std::vector<SourceError> errors;
        EXPECT_FALSE(parse_forms(c.source, &forms, &errors)) << c.source;
        // Unlike the message tests, this allows further errors after the first; only the first
        // must have the right line and reason.
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_EQ(errors[0].line, c.line) << c.source;
        EXPECT_NE(errors[0].text.find(c.why), std::string::npos) << c.source << errors[0].text;
    }
}

TEST(Resc, TheShippedFormsLoadAndFitTheWindow) {
    res_path = WYNDRELL_BUILD_DIR "/wyndrell.res";
    resource_close();
    const struct {
        uint16_t position;
        const char* title;
    } forms[] = {{20, "Page Setup"},        {24, "Word"},      {28, "Rule"},   {32, "Goal"},
                 {36, "Inference Options"}, {40, "Attribute"}, {44, "Object"}, {48, "Question"}};
    for (const auto& f : forms) {
        FormResource form;
        ASSERT_TRUE(resource_load_form(f.position, &form)) << f.position;
        EXPECT_EQ(form.title, f.title);
        // Gathered before the checks, because a button may serve a field that stands anywhere in
        // the form.
        std::vector<uint16_t> numbers;
        for (const FormFieldResource& field : form.fields)
            numbers.push_back(field.record.number);
        for (const FormFieldResource& field : form.fields) {
            const FieldRecord& r = field.record;
            // Inside the columns and lines the window shows.
            EXPECT_GE(r.column, 3) << f.title << " " << field.text << r.number;
            // The last column a field covers is column + width - 1, so a field at column 60 may be
            // at most 15 wide.
            EXPECT_LE(r.column + r.width - 1, 74) << f.title << " " << field.text << r.number;
            EXPECT_GE(r.row, 4) << f.title << " " << r.number;
            // Form lines start at row 4, so a form of 12 lines ends at row 15. A height of 0
            // counts as one row.
            EXPECT_LE(r.row + std::max<int>(r.height, 1) - 1, form.lines + 3)
                << f.title << " " << r.number;
            // A value button serves a field of its form.
            if (r.type == FIELD_BUTTON) {
                // A button's group holds the number of the field it serves, as with group=101 in
                // SOURCE above.
                EXPECT_NE(std::count(numbers.begin(), numbers.end(), r.group), 0)
                    << f.title << " button for " << r.group;
            }
        }
    }
    FormResource page;
    ASSERT_TRUE(resource_load_form(20, &page));
    // Fields are picked by index here, so reordering the Page Setup form's source also means
    // changing these checks.
    EXPECT_EQ(page.fields[0].text, "Lines per page:");
    EXPECT_EQ(page.fields[5].record.type, FIELD_CHOICE);
    EXPECT_EQ(page.fields[5].record.number, 3);
    resource_close();
    res_path.clear();
}

} // namespace
