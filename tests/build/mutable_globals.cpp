/*
 * Finds the variables a C++ source may change at namespace scope or as static locals, from its
 * tokens alone, with no knowledge of types. The text is first cut into tokens, and one pass over
 * them keeps a stack of open braces, so that it knows whether it stands in a namespace, a class, a
 * function or an initialiser. The tokens of a declaration gather until its semicolon and then go
 * to classify, which picks out the changeable names and adds them to the result in source order.
 */
#include "mutable_globals.h"

#include <cctype>
#include <set>

namespace {

enum TokenKind { WORD, LITERAL, PUNCT };

struct Token {
    std::string text;
    TokenKind kind;
    int line;
};

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Comments, preprocessor lines and the insides of literals never declare
// anything, so the tokens leave them out.
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> tokens;
    int line = 1;
    bool line_start = true;
    size_t i = 0;
    // Called with i on the opening quote, and leaves it after the closing one. A backslash takes
    // the next character with it, so an escaped quote does not end the string. In an unclosed
    // literal i runs past the end, where the main loop stops.
    auto skip_quoted = [&](char quote) {
        for (++i; i < s.size() && s[i] != quote; ++i) {
            if (s[i] == '\\')
                ++i;
            else if (s[i] == '\n')
                ++line;
        }
        ++i;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // Only a # that comes first on its line opens a directive. The newline is left for the top
        // of the loop, which counts it; a backslash before it carries the skip on, so a macro of
        // many lines is skipped whole.
        if (c == '#' && line_start) {
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        line_start = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            for (; i < stop; ++i)
                if (s[i] == '\n') ++line;
            continue;
        }
        if (c == '"' || c == '\'') {
            tokens.push_back({"\"", LITERAL, line});
            skip_quoted(c);
            continue;
        }
        // In 1'000 the quote must not open a character literal, and in 1e-5 the minus belongs to
        // the number. The first character is a digit, so looking back one stays within the string.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Digit separators and exponents stay inside the number.
            while (i < s.size() &&
                   (word_char(s[i]) || s[i] == '.' || s[i] == '\'' ||
                    ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
            tokens.push_back({"0", LITERAL, line});
            continue;
        }
        if (word_char(c)) {
            const size_t from = i;
            while (i < s.size() && word_char(s[i]))
                ++i;
            const std::string word = s.substr(from, i - from);
            const bool quote_follows = i < s.size() && (s[i] == '"' || s[i] == '\'');
            // Raw strings know no escapes and may hold quotes, so the search is for their own
            // closing mark: one opened by R"x( ends at )x". Testing only the last letter also
            // takes prefixes such as u8R.
            if (quote_follows && word.back() == 'R' && s[i] == '"') {
                const size_t open = s.find('(', i);
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                const size_t end = s.find(close, open);
                const size_t stop = end == std::string::npos ? s.size() : end + close.size();
                for (; i < stop; ++i)
                    if (s[i] == '\n') ++line;
                tokens.push_back({"\"", LITERAL, line});
                continue;
            }
            if (quote_follows && (word == "u8" || word == "u" || word == "U" || word == "L"))
                continue;
            tokens.push_back({word, WORD, line});
            continue;
        }
        // These stay whole: :: so that qualified names can be put together again, -> so that its >
        // does not close a template bracket. Other signs go singly, so >> closes two brackets.
        if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0) {
            tokens.push_back({s.substr(i, 2), PUNCT, line});
            i += 2;
            continue;
        }
        tokens.push_back({std::string(1, c), PUNCT, line});
        ++i;
    }
    return tokens;
}

bool is(const Token& t, const char* text) {
    return t.text == text;
}

// One declarator of a declaration: its name and whether what it names may
// change. A pointer is as constant as the qualifier after its last star.
struct Declarator {
    size_t name = 0; // index of the name's token
    bool changeable = false;
};

// Splits tokens [from, to) at the commas between declarators.
std::vector<std::pair<size_t, size_t>> split_declarators(const std::vector<Token>& d, size_t from,
                                                         size_t to) {
    std::vector<std::pair<size_t, size_t>> parts;
    // The depth keeps the comma of std::map<int, int> from splitting, while int plain = 0, second
    // gives two parts. The last part is added even when empty, so the caller can rely on at least
    // one.
    int depth = 0;
    size_t start = from;
    for (size_t i = from; i < to; ++i) {
        const std::string& t = d[i].text;
        if (t == "(" || t == "[" || t == "{" || t == "<")
            ++depth;
        else if ((t == ")" || t == "]" || t == "}" || t == ">") && depth > 0)
            --depth;
        else if (t == "," && depth == 0) {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    parts.push_back({start, to});
    return parts;
}

// Follows the template brackets: true while the token is inside (or is)
// one, where nothing says anything of the declared object itself.
bool in_template_arguments(const std::string& t, int* angles) {
    if (t == "<")
        ++*angles;
    else if (t == ">" && *angles > 0)
        --*angles;
    else
        return *angles > 0;
    return true;
}

// The name ends where its initialiser, array bound or end begins.
size_t name_of(const std::vector<Token>& d, size_t from, size_t to) {
    // In int plain = 0 the sign at index 2 gives 1, the name. With no such sign it is the last
    // token, as in std::vector<int> names.
    int angles = 0;
    for (size_t i = from; i < to; ++i) {
        const std::string& t = d[i].text;
        if (!in_template_arguments(t, &angles) && (t == "=" || t == "{" || t == "[")) return i - 1;
    }
    return to - 1;
}

// Whether the type tokens [from, to) leave the object changeable. Stars
// inside template arguments belong to the argument, not to the object.
bool changeable_type(const std::vector<Token>& d, size_t from, size_t to) {
    // Each star clears the flag: const char* ends changeable, const char* const does not. A
    // reference cannot be made to refer elsewhere, so it counts as constant.
    int angles = 0;
    bool constant = false;
    for (size_t i = from; i < to; ++i) {
        const std::string& t = d[i].text;
        if (in_template_arguments(t, &angles))
            continue;
        else if (t == "*")
            constant = false;
        else if (t == "&")
            return false;
        else if (t == "const")
            constant = true;
    }
    return !constant;
}

const std::set<std::string> NOT_VARIABLES = {"using",         "typedef", "template", "namespace",
                                             "static_assert", "friend",  "extern",   "asm"};
// Words that do not make a variable constant, dropped from the front of a declaration. constinit
// is among them because such a variable can still change, unlike a constexpr one.
const std::set<std::string> STORAGE = {"static", "inline", "thread_local", "constinit"};

void classify(const std::vector<Token>& all, bool had_body, bool local,
              std::vector<MutableGlobal>* found) {
    std::vector<Token> d;
    for (size_t i = 0; i < all.size(); ++i) {
        if (is(all[i], "[") && i + 1 < all.size() && is(all[i + 1], "[")) {
            while (i + 1 < all.size() && !(is(all[i], "]") && is(all[i + 1], "]")))
                ++i;
            ++i;
            continue;
        }
        d.push_back(all[i]);
    }
    size_t first = 0;
    while (first < d.size() && STORAGE.count(d[first].text))
        ++first;
    if (first >= d.size() || NOT_VARIABLES.count(d[first].text)) return;
    for (const Token& t : d)
        if (is(t, "constexpr") || is(t, "operator")) return;
    const std::string& head = d[first].text;
    if (head == "struct" || head == "class" || head == "union" || head == "enum") {
        // struct Record; has two tokens before its semicolon and only declares a type, while
        // struct sigaction saved; has three and goes on as a variable.
        if (had_body || head == "enum" || d.size() - first <= 2) return;
        ++first; // an elaborated type: struct sigaction saved;
    }
    // A parenthesis before any initialiser makes a function, unless it
    // holds the star of a function pointer.
    int depth = 0;
    // Brackets raise the depth so that the parenthesis in std::function<void(int)> does not count,
    // and an = ends the search, since parentheses in an initialiser say nothing. In void
    // (*steps[4])() the name is two past the parenthesis.
    for (size_t i = first; i < d.size(); ++i) {
        const std::string& t = d[i].text;
        if (t == "=" && depth == 0) break;
        if (t == "[" || t == "<")
            ++depth;
        else if ((t == "]" || t == ">") && depth > 0)
            --depth;
        else if (t == "(" && depth == 0) {
            if (i + 2 < d.size() && (is(d[i + 1], "*") || is(d[i + 1], "&"))) {
                size_t n = i + 2;
                const bool constant = is(d[n], "const");
                if (constant) ++n;
                if (!constant && d[n].kind == WORD) found->push_back({d[n].text, d[n].line, local});
            }
            return;
        }
    }
    const auto parts = split_declarators(d, first, d.size());
    const size_t base = parts[0].first;
    // The specifiers every declarator shares end at the first star or
    // ampersand of the first one.
    size_t shared_end = name_of(d, parts[0].first, parts[0].second);
    // In const char* a, b the shared part is const char, so a is a changeable pointer and b a
    // constant char.
    for (size_t i = base; i < shared_end; ++i)
        if (is(d[i], "*") || is(d[i], "&")) {
            shared_end = i;
            break;
        }
    for (size_t k = 0; k < parts.size(); ++k) {
        const auto [from, to] = parts[k];
        if (from >= to) continue;
        size_t name = name_of(d, from, to);
        if (d[name].kind != WORD) continue;
        std::string qualified = d[name].text;
        size_t type_end = name;
        // Splits int Record::counter into the type int and the name Record::counter. The bound
        // from + 2 keeps the walk back inside this declarator.
        while (type_end >= from + 2 && is(d[type_end - 1], "::") && d[type_end - 2].kind == WORD) {
            qualified = d[type_end - 2].text + "::" + qualified;
            type_end -= 2;
        }
        bool changeable;
        if (k == 0) {
            if (type_end == from) continue; // no type: not a declaration
            changeable = changeable_type(d, from, type_end);
        } else {
            std::vector<Token> type(d.begin() + base, d.begin() + shared_end);
            type.insert(type.end(), d.begin() + from, d.begin() + type_end);
            changeable = changeable_type(type, 0, type.size());
        }
        if (changeable) found->push_back({qualified, d[name].line, local});
    }
}

enum Scope { NAMESPACE, CLASS, FUNCTION, INITIALISER };

// Outside parentheses, so that a default argument is no initialiser.
bool has_top_level(const std::vector<Token>& d, const char* text) {
    int depth = 0;
    for (const Token& t : d) {
        if (is(t, "("))
            ++depth;
        else if (is(t, ")") && depth > 0)
            --depth;
        else if (depth == 0 && is(t, text))
            return true;
    }
    return false;
}

} // namespace

std::vector<MutableGlobal> find_mutable_globals(const std::string& source) {
    const std::vector<Token> tokens = tokenize(source);
    std::vector<MutableGlobal> found;
    std::vector<Scope> scopes;
    std::vector<Token> decl;
    // Set when a class body closes and kept until the semicolon. Without it struct A : B { };
    // would leave four tokens, and B would pass for a variable.
    bool had_body = false;
    // A static local is gathered from its keyword to the semicolon at the
    // depth it began.
    std::vector<Token> local;
    size_t local_depth = 0;
    bool collecting_local = false;
    bool statement_start = true;
    auto at_namespace = [&] { return scopes.empty() || scopes.back() == NAMESPACE; };
    for (const Token& t : tokens) {
        // Braces are counted here too, so that a semicolon inside a lambda does not end the
        // declaration.
        if (collecting_local) {
            if (is(t, "{"))
                scopes.push_back(INITIALISER);
            else if (is(t, "}"))
                scopes.pop_back();
            if (is(t, ";") && scopes.size() == local_depth) {
                classify(local, false, true, &found);
                collecting_local = false;
                statement_start = true;
            } else {
                local.push_back(t);
            }
            continue;
        }
        if (is(t, "{")) {
            if (!at_namespace()) {
                scopes.push_back(scopes.back() == CLASS ? CLASS : FUNCTION);
            } else if (!decl.empty() && is(decl[0], "namespace")) {
                scopes.push_back(NAMESPACE);
                decl.clear();
            } else if (decl.size() == 2 && is(decl[0], "extern") && decl[1].kind == LITERAL) {
                scopes.push_back(NAMESPACE);
                decl.clear();
            } else if (has_top_level(decl, "=")) {
                // This comes before the test for parentheses: the lambda in auto f = [](int z) {
                // has one too, and if it were taken for a function its tokens would be cleared at
                // the closing brace and the variable lost.
                scopes.push_back(INITIALISER);
            } else {
                const std::string head = decl.empty() ? "" : decl[0].text;
                const bool type =
                    head == "struct" || head == "class" || head == "union" || head == "enum";
                bool call = false;
                for (const Token& d : decl)
                    call = call || is(d, "(");
                scopes.push_back(type && !call          ? CLASS
                                 : call || decl.empty() ? FUNCTION
                                                        : INITIALISER);
            }
            statement_start = true;
            continue;
        }
        if (is(t, "}")) {
            if (scopes.empty()) continue;
            const Scope closed = scopes.back();
            scopes.pop_back();
            // No semicolon need follow a function, so its tokens must go now, or they would run
            // into the next declaration. A class or an initialiser keeps them until its semicolon.
            if (at_namespace()) {
                if (closed == NAMESPACE || closed == FUNCTION) decl.clear();
                if (closed == CLASS) had_body = true;
                if (closed == NAMESPACE || closed == FUNCTION) had_body = false;
            }
            statement_start = true;
            continue;
        }
        if (at_namespace()) {
            if (is(t, ";")) {
                classify(decl, had_body, false, &found);
                decl.clear();
                had_body = false;
            } else {
                decl.push_back(t);
            }
            continue;
        }
        if (scopes.back() == FUNCTION && statement_start &&
            (is(t, "static") || is(t, "thread_local"))) {
            collecting_local = true;
            local_depth = scopes.size();
            local.assign(1, t);
            continue;
        }
        // The colon lets a static that follows a case label be seen. The :: sign is a token of its
        // own and does not count as one.
        statement_start = is(t, ";") || is(t, ":");
    }
    return found;
}
