#include "msgc_compile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

bool parse_kinds(const std::string& word, std::vector<MsgArgKind>* kinds, std::string* why) {
    kinds->clear();
    if (word == "-") return true;
    for (size_t at = 0; at <= word.size();) {
        size_t end = word.find(',', at);
        if (end == std::string::npos) end = word.size();
        const std::string k = word.substr(at, end - at);
        const char* letter = k.size() == 1 ? std::strchr(KIND_LETTERS, k[0]) : nullptr;
        if (!letter || !*letter) {
            *why = "unknown argument kind '" + k + "' (kinds are d, u, f, c, s, or - for none)";
            return false;
        }
        kinds->push_back(MsgArgKind(letter - KIND_LETTERS));
        at = end + 1;
    }
    return true;
}

std::string next_word(const std::string& line, size_t* at) {
    while (*at < line.size() && (line[*at] == ' ' || line[*at] == '\t'))
        ++*at;
    const size_t start = *at;
    while (*at < line.size() && line[*at] != ' ' && line[*at] != '\t')
        ++*at;
    return line.substr(start, *at - start);
}

// Words a name cannot be, since the name becomes an identifier of the code;
// each stands between blanks.
constexpr const char* CPP_KEYWORDS =
    " "
    "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t "
    "char16_t char32_t class compl concept const consteval constexpr constinit const_cast "
    "continue co_await co_return co_yield decltype default delete do double dynamic_cast "
    "else enum explicit export extern false float for friend goto if inline int long "
    "mutable namespace new noexcept not not_eq nullptr operator or or_eq private "
    "protected public register reinterpret_cast requires return short signed sizeof "
    "static static_assert static_cast struct switch template this thread_local throw true "
    "try typedef typeid typename union unsigned using virtual void volatile wchar_t while "
    "xor xor_eq ";

bool valid_name(const std::string& name) {
    if (name.empty() || !std::islower(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::islower(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return !std::strstr(CPP_KEYWORDS, (" " + name + " ").c_str());
}

bool parse_line(const std::string& line, MessageEntry* e, std::string* why) {
    size_t at = 0;
    const std::string number = next_word(line, &at);
    uint32_t n = 0;
    if (!parse_number(number, 0xffff, &n) || n == 0) {
        *why = "a message line begins with its number, 1 to 65535";
        return false;
    }
    e->number = uint16_t(n);
    e->name = next_word(line, &at);
    if (!valid_name(e->name)) {
        *why = "the number is followed by the message's name, in lower case, digits and '_' "
               "(not a C++ keyword)";
        return false;
    }
    const std::string kinds = next_word(line, &at);
    if (kinds.empty()) {
        *why = "the argument kinds are missing";
        return false;
    }
    if (!parse_kinds(kinds, &e->kinds, why)) return false;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (!parse_quoted(line, &at, &e->text, why)) return false;
    if (line.find_first_not_of(" \t", at) != std::string::npos) {
        *why = "something follows the closing quote";
        return false;
    }
    if (e->text.size() > MSG_TEXT_MAX) {
        *why = "the text has " + std::to_string(e->text.size()) + " bytes; at most " +
               std::to_string(MSG_TEXT_MAX) + " are allowed";
        return false;
    }
    if (e->text.find('\0') != std::string::npos) {
        *why = "the text holds a NUL byte";
        return false;
    }
    std::string fit;
    if (!format_fits(e->text.c_str(), e->kinds.data(), e->kinds.size(), &fit)) {
        *why = "the text does not fit its argument kinds: " + fit;
        return false;
    }
    return true;
}

} // namespace

bool parse_messages(const std::string& source, std::vector<MessageEntry>* entries,
                    std::vector<SourceError>* errors) {
    entries->clear();
    errors->clear();
    std::map<uint16_t, int> seen;
    std::map<std::string, int> seen_names;
    const std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_number = int(i) + 1;
        if (source_line_empty(lines[i])) continue;
        MessageEntry e;
        e.line = line_number;
        std::string why;
        if (!parse_line(lines[i], &e, &why)) {
            errors->push_back({line_number, why});
            continue;
        }
        auto [it, fresh] = seen.emplace(e.number, line_number);
        if (!fresh) {
            errors->push_back({line_number, "message " + std::to_string(e.number) +
                                                " is already given on line " +
                                                std::to_string(it->second)});
            continue;
        }
        auto [named, fresh_name] = seen_names.emplace(e.name, line_number);
        if (!fresh_name) {
            errors->push_back({line_number, "the name " + e.name + " is already given on line " +
                                                std::to_string(named->second)});
            continue;
        }
        entries->push_back(std::move(e));
    }
    std::sort(entries->begin(), entries->end(),
              [](const MessageEntry& a, const MessageEntry& b) { return a.number < b.number; });
    return errors->empty();
}

std::string build_catalogue(const std::vector<MessageEntry>& entries) {
    std::map<int, std::map<int, const MessageEntry*>> groups;
    for (const MessageEntry& e : entries)
        groups[e.number / 100][e.number % 100] = &e;
    const int group_count = groups.empty() ? 0 : groups.rbegin()->first + 1;
    // Offsets are laid out first: directory, tables, then texts.
    uint32_t at = uint32_t(group_count) * 6;
    std::map<int, uint32_t> table_at;
    for (const auto& [g, table] : groups) {
        table_at[g] = at;
        at += uint32_t(table.rbegin()->first + 1) * 6;
    }
    std::string out;
    for (int g = 0; g < group_count; ++g) {
        auto it = groups.find(g);
        put_u32(&out, it == groups.end() ? 0 : table_at[g]);
        put_u16(&out, it == groups.end() ? 0 : uint16_t(it->second.rbegin()->first));
    }
    std::string texts;
    for (const auto& [g, table] : groups) {
        for (int e = 0; e <= table.rbegin()->first; ++e) {
            auto it = table.find(e);
            if (it == table.end() || it->second->text.empty()) {
                put_u32(&out, 0);
                put_u16(&out, 0);
                continue;
            }
            put_u32(&out, at + uint32_t(texts.size()));
            put_u16(&out, uint16_t(it->second->text.size()));
            texts += it->second->text;
        }
    }
    return out + texts;
}

std::string build_names_header(const std::vector<MessageEntry>& entries) {
    std::string out =
        "// Written by msgc from data/messages.txt: each message's name. Do not edit.\n"
        "#pragma once\n\n"
        "namespace Msg {\n";
    for (const MessageEntry& e : entries)
        out += "constexpr int " + e.name + " = " + std::to_string(e.number) + ";\n";
    return out + "} // namespace Msg\n";
}
