/*
 * Reads the list of external functions, one per line with a name, an argument count and a
 * description, and checks the knowledge base's calls against it. load_functions finds the file and
 * read_functions parses it. external_call_warnings then gathers the calls in rules and attributes
 * and looks each one up, first in the list and then among the guest programs.
 */
#include "engine/guest_manifest.h"

#include <cctype>
#include <cstdlib>
#include <set>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/eval.h"
#include "engine/guest_run.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/list.h"
#include "model/names.h"
#include "model/words.h"

namespace {

constexpr int LINE_READ = 1024;

// Without blanks around it and its line end (a DOS one, a final Ctrl-Z).
std::string trimmed(const std::string& text) {
    const char* const space = " \t\r\n\x1a";
    const size_t from = text.find_first_not_of(space);
    if (from == std::string::npos) return "";
    // The second search cannot fail once the first has found something. For two blanks, "f 2" and
    // a line end, from is 2 and the last character is at 4, so 4 + 1 - 2 keeps three characters.
    return text.substr(from, text.find_last_not_of(space) + 1 - from);
}

// One line: the name, the arguments, then the description.
bool parse_line(const std::string& line, FunctionEntry* entry) {
    size_t at = 0;
    // Each call moves the shared position at past one word, so the order of the calls is the order
    // of the fields. At the end of the line it gives an empty string.
    auto word = [&]() {
        while (at < line.size() && std::isblank(static_cast<unsigned char>(line[at])))
            ++at;
        const size_t from = at;
        while (at < line.size() && !std::isblank(static_cast<unsigned char>(line[at])))
            ++at;
        return line.substr(from, at - from);
    };
    entry->name = word();
    const std::string count = word();
    if (!guest_name_valid(entry->name) || count.empty()) return false;
    if (count == "*") {
        entry->arguments = ANY_ARGUMENTS;
    } else {
        // Two digits at most keep atoi within range, and a sign is refused. "16" is accepted,
        // while "17" passes here and fails against GUEST_ARGS_MAX.
        if (count.size() > 2 || count.find_first_not_of("0123456789") != std::string::npos)
            return false;
        entry->arguments = std::atoi(count.c_str());
        if (entry->arguments > GUEST_ARGS_MAX) return false;
    }
    entry->description = trimmed(line.substr(at));
    return true;
}

struct Call {
    std::string name;
    int arguments;
};

void calls_in(const List* expression, std::vector<Call>* calls) {
    for (const ListNode* n = list_first(expression); n; n = n->next) {
        const ExprTerm* t = expression_term(n);
        // The target is read as a Word only once the term is known to be a function.
        if (t && t->term_kind == TERM_FUNCTION && t->target)
            calls->push_back({word_text(static_cast<Word*>(t->target)), t->arg_count});
    }
}

void clause_calls(const List* clauses, std::vector<Call>* calls) {
    for (const Clause* c : items<const Clause>(clauses))
        if (c) calls_in(c->value_expression, calls);
}

// Every call of a function in the rules, formulas and follow-up expressions.
std::vector<Call> kb_calls() {
    std::vector<Call> calls;
    for (const Rule* r : items<const Rule>(kb.rules))
        if (r)
            for (const List* clauses :
                 {r->premises, r->conclusions, r->conclusions_b, r->conclusions_c})
                clause_calls(clauses, &calls);
    for (const Attribute* a : items<const Attribute>(kb.attributes))
        if (a) {
            calls_in(attribute_expression_a(a), &calls);
            calls_in(attribute_expression_b(a), &calls);
        }
    return calls;
}

} // namespace

std::vector<FunctionEntry> read_functions(FILE* file, std::vector<int>* bad_lines) {
    std::vector<FunctionEntry> entries;
    char chunk[LINE_READ];
    int number = 0;
    // A null file gives an empty list, which load_functions relies on when there is no file to
    // open.
    while (file && std::fgets(chunk, sizeof chunk, file)) {
        // Blank lines and comments are counted too, so bad_lines holds positions in the file,
        // starting from 1.
        ++number;
        const std::string line = trimmed(chunk);
        if (line.empty() || line[0] == '#') continue;
        FunctionEntry entry;
        if (parse_line(line, &entry))
            entries.push_back(entry);
        else if (bad_lines)
            bad_lines->push_back(number);
    }
    return entries;
}

std::vector<FunctionEntry> load_functions() {
    std::string path = FUNCTIONS_FILE;
    FILE* file = open_on_search_path(&path, "r", true);
    std::vector<FunctionEntry> entries = read_functions(file);
    if (file) std::fclose(file);
    return entries;
}

// The first match wins when a name is listed twice. The pointer leads into entries and is good
// only while that vector stays unchanged.
const FunctionEntry* find_function(const std::vector<FunctionEntry>& entries,
                                   const std::string& name) {
    for (const FunctionEntry& e : entries)
        if (names_equal(e.name.c_str(), name.c_str())) return &e;
    return nullptr;
}

std::vector<std::string> external_call_warnings() {
    const std::vector<FunctionEntry> entries = load_functions();
    std::vector<std::string> warnings;
    std::set<std::string> said;
    for (const Call& call : kb_calls()) {
        if (function_builtin(call.name) || names_equal(call.name.c_str(), RUN_GUEST_NAME)) continue;
        std::string warning;
        std::string path;
        const FunctionEntry* entry = find_function(entries, call.name);
        // A listed function is checked for its argument count alone: listed with 2 and called with
        // 3, it gets message 2061. Only an unlisted one is looked for as a program.
        if (entry && entry->arguments != ANY_ARGUMENTS && entry->arguments != call.arguments)
            warning = msg(2061, call.name, call.arguments, entry->arguments);
        else if (!entry && !find_guest_program(call.name, &path))
            warning = msg(2060, call.name);
        // The set drops repeated texts, and the vector keeps the warnings in the order the calls
        // were found.
        if (!warning.empty() && said.insert(warning).second) warnings.push_back(warning);
    }
    return warnings;
}
