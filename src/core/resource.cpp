/*
 * Reads one form at a time out of the resource file by following a file offset. The file is opened
 * at the first load and stays open in one shared state until resource_close, and each read is
 * checked against the size taken at opening, so a damaged offset or length ends in false. A form
 * is put together in a local record and handed over only when complete.
 */
#include "core/resource.h"

#include <cstdio>

std::string res_path;

namespace {

// The open resource file and its size.
struct Resources {
    FILE* file = nullptr;
    long size = 0;
};
Resources resources;

uint16_t get_u16(const unsigned char* b) {
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t get_u32(const unsigned char* b) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted left by 24 would
    // overflow a signed int.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void set_u16(unsigned char* b, uint16_t v) {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}

bool open_resources() {
    if (resources.file) return true;
    resources.file = std::fopen(res_path.c_str(), "rbe");
    if (!resources.file) return false;
    // The size is measured once; when that fails, resource_close also clears the -1 that ftell may
    // have left in it.
    if (std::fseek(resources.file, 0, SEEK_END) != 0 ||
        (resources.size = std::ftell(resources.file)) < 0) {
        resource_close();
        return false;
    }
    return true;
}

// Reads n bytes at `at`, which must lie wholly inside the file.
bool read_at(long at, void* buffer, size_t n) {
    // Comparing n with the bytes left, instead of adding it to at, keeps the sum from overflowing.
    if (at < 0 || at > resources.size || long(n) > resources.size - at) return false;
    return std::fseek(resources.file, at, SEEK_SET) == 0 &&
           std::fread(buffer, 1, n, resources.file) == n;
}

// A 16-bit length and that many bytes (at most RESOURCE_TEXT_MAX).
bool read_text(long* at, std::string* text) {
    unsigned char b[2];
    if (!read_at(*at, b, 2)) return false;
    const uint16_t length = get_u16(b);
    // Checked before the read, because the buffer holds just RESOURCE_TEXT_MAX bytes.
    if (length > RESOURCE_TEXT_MAX) return false;
    char buffer[RESOURCE_TEXT_MAX];
    if (!read_at(*at + 2, buffer, length)) return false;
    text->assign(buffer, length);
    *at += 2 + length;
    return true;
}

} // namespace

void field_record_decode(const unsigned char* b, FieldRecord* r) {
    r->group = get_u16(b);
    r->number = get_u16(b + 2);
    r->row = get_u16(b + 4);
    r->column = get_u16(b + 6);
    r->height = get_u16(b + 8);
    r->width = get_u16(b + 10);
    r->shown = get_u16(b + 12);
    r->type = get_u16(b + 14);
    r->pointer = get_u32(b + 16);
    r->layout = get_u16(b + 20);
}

void field_record_encode(const FieldRecord& r, unsigned char* b) {
    set_u16(b, r.group);
    set_u16(b + 2, r.number);
    set_u16(b + 4, r.row);
    set_u16(b + 6, r.column);
    set_u16(b + 8, r.height);
    set_u16(b + 10, r.width);
    set_u16(b + 12, r.shown);
    set_u16(b + 14, r.type);
    // The low half goes first, so 0x00012345 puts 0x2345 at byte 16 and 0x0001 at byte 18, the
    // order get_u32 reads back.
    set_u16(b + 16, uint16_t(r.pointer));
    set_u16(b + 18, uint16_t(r.pointer >> 16));
    set_u16(b + 20, r.layout);
}

bool resource_load_form(uint16_t position, FormResource* out) {
    if (!out || int16_t(position) < 0 || !open_resources()) return false;
    unsigned char b[6];
    if (!read_at(position, b, 4)) return false;
    long at = long(get_u32(b));
    // Offset 0 is the directory itself: no form there.
    if (at == 0 || !read_at(at, b, 4)) return false;
    FormResource form;
    form.lines = get_u16(b);
    form.spare = get_u16(b + 2);
    at += 4;
    if (!read_text(&at, &form.title) || !read_at(at, b, 2)) return false;
    const uint16_t count = get_u16(b);
    at += 2;
    // Each field takes at least its record and its text length.
    if (long(count) * long(FIELD_RECORD_SIZE + 2) > resources.size - at) return false;
    // The check above bounds this allocation: 3 fields need at least 3 * 24 = 72 bytes left in the
    // file.
    form.fields.resize(count);
    for (FormFieldResource& field : form.fields) {
        if (!read_at(at, field.raw, FIELD_RECORD_SIZE)) return false;
        field_record_decode(field.raw, &field.record);
        at += FIELD_RECORD_SIZE;
        if (!read_text(&at, &field.text)) return false;
    }
    *out = std::move(form);
    return true;
}

void resource_close() {
    if (resources.file) std::fclose(resources.file);
    resources.file = nullptr;
    resources.size = 0;
}
