/*
 * Reads the whole file into one buffer, takes the separator from its first bytes and then walks
 * the buffer once, fields alternating between tag and value. The fields are never copied, only
 * pointed at. The caller's figures are written on success alone.
 */
#include "tokenizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

bool bare_tokenize(const std::string& path, TokenizerFigures* figures) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    // The extra byte keeps the request above zero for an empty file, so a null result means that
    // memory ran out.
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    size_t have = 0;
    ssize_t n = 0;
    // read may deliver less than asked for, so it repeats until the size from fstat is reached; a
    // file that ends sooner is refused.
    while (bytes && have < size && (n = read(fd, bytes + have, size - have)) > 0)
        have += size_t(n);
    close(fd);
    if (!bytes || have != size) {
        std::free(bytes);
        return false;
    }
    // The separator: after the first field's digits, up to the header's first letter.
    size_t i = 0;
    while (i < size && bytes[i] >= '0' && bytes[i] <= '9')
        ++i;
    const size_t sep_at = i;
    // Stops after four bytes, the room in sep. In "12~~Cx" the digits end at 2 and the C stands at
    // 4, which gives the two-byte separator "~~".
    while (i < size && i - sep_at < 4 && bytes[i] != 'C' && bytes[i] != 'c')
        ++i;
    const size_t sep_size = i - sep_at;
    if (sep_size == 0) {
        std::free(bytes);
        return false;
    }
    char sep[4];
    std::memcpy(sep, bytes + sep_at, sep_size);
    TokenizerFigures f;
    const char* at = bytes;
    const char* end = bytes + size;
    bool is_tag = true;
    int tag = 0;
    while (at < end) {
        // The next separator: its first byte by memchr, then the rest.
        const char* s = at;
        for (;;) {
            s = static_cast<const char*>(std::memchr(s, sep[0], size_t(end - s)));
            if (!s || (size_t(end - s) >= sep_size && std::memcmp(s, sep, sep_size) == 0)) break;
            // A first byte without the rest is no separator, so the search resumes one byte on:
            // with "~~", the single ~ in "a~b~~" is passed over.
            ++s;
        }
        const char* field_end = s ? s : end;
        if (is_tag) {
            tag = 0;
            for (const char* c = at; c < field_end && *c >= '0' && *c <= '9'; ++c)
                tag = tag * 10 + (*c - '0');
            f.checksum += unsigned(tag);
        } else {
            f.checksum += field_end > at ? static_cast<unsigned char>(*at) : 0;
            ++f.pairs;
        }
        is_tag = !is_tag;
        // The last field may lack a separator and then runs to the end of the buffer.
        at = s ? s + sep_size : end;
    }
    std::free(bytes);
    *figures = f;
    return true;
}
