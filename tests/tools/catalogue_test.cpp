// Every message the program names has a text, in the source and in the
// compiled catalogue, and takes the arguments its callers pass. The names
// are read from the program's own sources; a message used by its number
// instead of its name fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "msgc_compile.h"

namespace {

// The source with its comments, texts and characters blanked out, so that
// only code is left; the length and the line breaks stay.
std::string code_only(const std::string& s) {
    std::string out = s;
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            const size_t end = s.find('\n', i);
            blank(i, end);
            i = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (s[i] == '"' || s[i] == '\'') {
            const char quote = s[i];
            size_t k = i + 1;
            while (k < s.size() && s[k] != quote)
                k += s[k] == '\\' ? 2 : 1;
            blank(i + 1, k); // the quotes stay, so "..." still reads as an argument
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

std::string trim_right(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(s[n - 1])))
        --n;
    return s.substr(0, n);
}

// Where a literal stands: the innermost bracket open before it ('(' of a
// call with the callee's name, '{' of an initialiser), or none.
struct Enclosure {
    char bracket = 0;
    size_t at = 0;
    std::string callee;
};

Enclosure enclosure(const std::string& code, size_t position) {
    int depth = 0;
    for (size_t i = position; i-- > 0;) {
        const char c = code[i];
        if (c == ')' || c == ']' || c == '}') {
            ++depth;
        } else if (c == '(' || c == '[' || c == '{') {
            if (depth-- > 0) continue;
            Enclosure e{c, i, {}};
            if (c == '(') {
                static const std::regex callee(R"((\w+)\s*(<[^<>()]*>)?\s*$)");
                std::smatch m;
                const std::string before = code.substr(0, i);
                if (std::regex_search(before, m, callee)) e.callee = m[1];
            }
            return e;
        } else if (c == ';' && depth == 0) {
            break;
        }
    }
    return {};
}

// The number of arguments of the call whose '(' is at `open`.
int argument_count(const std::string& code, size_t open) {
    int depth = 0, count = 1;
    for (size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth-- == 0) return count;
        }
        if (c == ',' && depth == 0) ++count;
    }
    return count;
}

struct Use {
    std::string where; // file:line
    int arguments;     // arguments after the message in a msg or dialog call; -1 elsewhere
};

std::string where_in(const std::string& path, const std::string& code, size_t at) {
    return path.substr(path.find("/src/") + 1) + ":" +
           std::to_string(1 + std::count(code.begin(), code.begin() + long(at), '\n'));
}

// The arguments that follow a message standing first in a msg or dialog
// call, -1 when it stands elsewhere.
int arguments_after(const std::string& code, size_t start) {
    static const std::regex message_callee(
        R"(^(msg|dialog_notice|dialog_warning|dialog_confirm|show_notice|show_warning|confirm)$)");
    const Enclosure e = enclosure(code, start);
    if (e.bracket == '(' && std::regex_match(e.callee, message_callee) &&
        trim_right(code.substr(e.at + 1, start - e.at - 1)).empty())
        return argument_count(code, e.at) - 1;
    return -1;
}

// Every use of a message's name (Msg::NAME), by name.
void collect_names(const std::string& path, std::map<std::string, std::vector<Use>>* uses) {
    const std::string code = code_only(read_file_text(path));
    static const std::regex name(R"(\bMsg::(\w+))");
    for (std::sregex_iterator it(code.begin(), code.end(), name), end; it != end; ++it) {
        const size_t start = size_t(it->position(0));
        (*uses)[(*it)[1]].push_back({where_in(path, code, start), arguments_after(code, start)});
    }
}

// Every integer literal in a catalogue group (`groups`: number / 100) that
// stands for a message, which should be named instead. A literal is not
// taken where it is plainly something else: an array bound, an operand of
// arithmetic or of a comparison, a case label, a named constant other than
// MSG_..., a tag handed to the file-format writers and readers, a tone's
// frequency, an element of a plain integer array (tables of tags and
// counts; tables of messages are tables of rows), or a bound in a row led by
// a text (an option's limits).
void collect_numbers(const std::string& path, const std::set<int>& groups,
                     std::map<int, std::vector<Use>>* uses) {
    const std::string code = code_only(read_file_text(path));
    static const std::regex named_constant(R"((\w+)\s*=$)");
    static const std::regex tag_callee(
        R"(^(write_pair\w*|write_block_tag|write_members|read_block|block|tone)$)");
    static const std::regex integer_array(
        R"(\b(int|unsigned|short|long|u?int\d+_t|size_t)\s+\w+\s*\[[^\]]*\]\s*=\s*$)");
    for (size_t i = 0; i < code.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(code[i])) || (i > 0 && word_char(code[i - 1])))
            continue;
        size_t end = i;
        while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end])))
            ++end;
        const bool whole = end == code.size() || !word_char(code[end]);
        const int n = std::stoi(code.substr(i, std::min<size_t>(end - i, 6)));
        const size_t start = i;
        i = end;
        if (!whole || !groups.count(n / 100)) continue;
        const std::string before = trim_right(code.substr(0, start));
        size_t a = end;
        while (a < code.size() && std::isspace(static_cast<unsigned char>(code[a])))
            ++a;
        const char next = a < code.size() ? code[a] : 0;
        const char last = before.empty() ? 0 : before.back();
        if (last == '[') continue;
        if (std::string("*/%+-<>!").find(last) != std::string::npos ||
            (next && std::string("*/%+-<>!").find(next) != std::string::npos))
            continue;
        if (last == '=' && before.size() >= 2 && before[before.size() - 2] == '=') continue;
        if (next == '=' && a + 1 < code.size() && code[a + 1] == '=') continue;
        if (before.size() >= 4 && before.compare(before.size() - 4, 4, "case") == 0) continue;
        std::smatch m;
        if (last == '=' && std::regex_search(before, m, named_constant) &&
            m[1].str().rfind("MSG_", 0) != 0)
            continue;
        const Enclosure e = enclosure(code, start);
        if (e.bracket == '(' && std::regex_match(e.callee, tag_callee)) continue;
        if (e.bracket == '{' && std::regex_search(code.substr(0, e.at), integer_array)) continue;
        if (e.bracket == '{' && code.find_first_not_of(" \n", e.at + 1) < code.size() &&
            code[code.find_first_not_of(" \n", e.at + 1)] == '"')
            continue;
        (*uses)[n].push_back({where_in(path, code, start), arguments_after(code, start)});
    }
}

template <class Collect> void for_each_source(Collect collect) {
    for (const auto& f :
         std::filesystem::recursive_directory_iterator(WYNDRELL_SOURCE_DIR "/src")) {
        const std::string ext = f.path().extension();
        if (f.is_regular_file() && (ext == ".cpp" || ext == ".h")) collect(f.path());
    }
}

std::vector<MessageEntry> catalogue_source() {
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    EXPECT_TRUE(
        parse_messages(read_file_text(WYNDRELL_SOURCE_DIR "/data/messages.txt"), &entries, &errors))
        << (errors.empty() ? "" : errors[0].text);
    return entries;
}

TEST(Catalogue, HoldsEveryMessageTheSourcesName) {
    const std::vector<MessageEntry> entries = catalogue_source();
    std::map<std::string, const MessageEntry*> by_name;
    for (const MessageEntry& e : entries)
        by_name[e.name] = &e;

    std::map<std::string, std::vector<Use>> uses;
    for_each_source([&](const std::string& path) { collect_names(path, &uses); });
    // The sources use texts of every group: the scan found them.
    ASSERT_GT(uses.size(), 150u);
    for (const char* name : {"confirm_stop_saving", "kb_not_saved", "kb_loaded",
                             "goal_report_banner", "default_question", "forward_rule_oscillates"})
        EXPECT_TRUE(uses.count(name)) << name;

    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    msg_close();
    for (const auto& [name, where] : uses) {
        auto it = by_name.find(name);
        if (it == by_name.end()) {
            ADD_FAILURE() << "no message is named " << name << "; used at " << where[0].where;
            continue;
        }
        const MessageEntry& e = *it->second;
        EXPECT_FALSE(e.text.empty()) << name;
        for (const Use& u : where) {
            if (u.arguments < 0) continue;
            EXPECT_EQ(size_t(u.arguments), e.kinds.size())
                << name << " takes " << e.kinds.size() << " arguments; " << u.where << " passes "
                << u.arguments;
        }
        std::string raw;
        EXPECT_TRUE(msg_raw(e.number, &raw)) << name;
        EXPECT_EQ(raw, e.text) << name;
    }
    msg_close();
    msg_path.clear();
}

// A message is named where it is used, never passed by its number.
TEST(Catalogue, NoSourceUsesAMessageByNumber) {
    std::set<int> groups;
    for (const MessageEntry& e : catalogue_source())
        groups.insert(e.number / 100);
    ASSERT_GT(groups.size(), 5u);
    std::map<int, std::vector<Use>> uses;
    for_each_source([&](const std::string& path) { collect_numbers(path, groups, &uses); });
    for (const auto& [n, where] : uses)
        for (const Use& u : where)
            ADD_FAILURE() << u.where << " uses message " << n << " by its number";
}

} // namespace
