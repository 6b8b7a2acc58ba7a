// The message compiler: data/messages.txt to the catalogue wyndrell.msg and
// to the header that names each message for the code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/format.h"
#include "source_text.h"

// The letter that names each argument kind in the source, indexed by
// MsgArgKind: d whole number, u unsigned, f real, c character, s text.
constexpr char KIND_LETTERS[] = "dufcs";
static_assert(ARG_INT == 0 && ARG_UINT == 1 && ARG_REAL == 2 && ARG_CHAR == 3 && ARG_TEXT == 4);

struct MessageEntry {
    uint16_t number;
    std::string name;
    std::vector<MsgArgKind> kinds;
    std::string text;
    int line;
};

// Parses the message source. Refuses a malformed line, a number outside 1 to
// 65535, a name that is no lower-case identifier or is a C++ keyword, a
// duplicate number or name, a text over 255 bytes or holding a NUL, and a
// text whose conversions do not take exactly its kinds. Gives true when
// there was no error; the entries are sorted by number.
bool parse_messages(const std::string& source, std::vector<MessageEntry>* entries,
                    std::vector<SourceError>* errors);
// The catalogue's bytes: the group directory (6 bytes a group up to the
// highest group used), each used group's entry table (6 bytes an entry up to
// its highest entry), then the texts. All numbers are little-endian.
std::string build_catalogue(const std::vector<MessageEntry>& entries);
// The header of the names: `Msg::NAME`, a constant that is the message's
// number, for every entry.
std::string build_names_header(const std::vector<MessageEntry>& entries);
