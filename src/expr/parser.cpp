/*
 * Turns typed text into a stored expression in postfix order, with each nested group between
 * marks. parse_expression has read_tokens build a tree of groups from the brackets, arranges those
 * groups from the innermost outwards, and checks the result with well_formed. It then either
 * flattens the tree into the caller's list or stores the whole text as one literal. Attributes
 * missing for a reference are made while reading, before the shape is known. Terms that flatten
 * does not store are released by free_unstored. expression_missing_references shares the tokenizer
 * but builds no tree.
 */
#include "expr/parser.h"

#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/words.h"

// Every step walks the groups by index rather than by recursion, so the
// nesting of a text is bounded only by its length.

namespace {

enum NodeSort { NODE_IS_TERM, NODE_IS_GROUP, NODE_IS_COMMA };

// A comma uses neither term nor group. Since term is null for anything but a term node, is_term
// tests the sort before it looks at the term.
struct ParseNode {
    NodeSort sort;
    ExprTerm* term; // NODE_IS_TERM
    size_t group;   // NODE_IS_GROUP
};

struct ParseGroup {
    uint16_t code;
    std::vector<ParseNode> nodes;
};

// Groups by index; 0 is the top level. A group is always made after the
// group that holds it, so walking the indexes downwards meets the innermost
// groups first. A deque keeps references valid while groups are added.
struct ParseTree {
    std::deque<ParseGroup> groups;
    size_t add(uint16_t code) {
        groups.push_back(ParseGroup{code, {}});
        return groups.size() - 1;
    }
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// The test for c comes first because strchr also finds the terminating zero of its string, which
// would make a zero character a break.
bool is_break(char c) {
    return c && std::strchr("+-*/()^,", c);
}

// The next token from *pos, which moves behind it; false when the text is
// used up.
bool next_token(const std::string& text, size_t* pos, std::string* token) {
    const size_t n = text.size();
    size_t i = *pos;
    while (i < n && text[i] == ' ')
        ++i;
    if (i >= n) {
        *pos = n;
        return false;
    }
    const size_t start = i;
    const char c = text[i];
    if (c == '<' || c == '"') {
        // A "<" or quote that is never closed takes the rest of the text as one token;
        // is_reference and quoted then reject it, so it is read as a plain word.
        const size_t close = text.find(c == '<' ? '>' : '"', i + 1);
        i = close == std::string::npos ? n : close + 1;
    } else if (is_break(c)) {
        ++i;
    } else {
        while (i < n && text[i] != ' ' && !is_break(text[i])) {
            // An exponent's sign never ends a token: 1.5e-3 is one.
            if (is_digit(text[i]) && i + 2 < n && (text[i + 1] == 'e' || text[i + 1] == 'E') &&
                (text[i + 2] == '-' || text[i + 2] == '+'))
                i += 3;
            else
                ++i;
        }
    }
    *token = text.substr(start, i - start);
    *pos = i;
    return true;
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The size test keeps a lone quote from counting as both ends; callers cut size - 2 characters out
// of the middle.
bool quoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

// The names a reference that finds no attribute is made under: the object
// before the first bar (or the whole text), the attribute after it.
MissingReference reference_names(const std::string& reference) {
    const size_t bar = reference.find('|');
    return {trimmed(bar == std::string::npos ? reference : reference.substr(0, bar)),
            bar == std::string::npos ? std::string() : trimmed(reference.substr(bar + 1))};
}

bool is_reference(const std::string& token) {
    return token.size() >= 2 && token.front() == '<' && token.back() == '>';
}

// Looking up a reference has a side effect: if no attribute answers, one is made under the
// reference's names and the lookup is repeated. Null means that the object name is empty or that
// the second lookup failed too.
Attribute* resolve_reference(const std::string& reference) {
    if (Attribute* a = attribute_find_by_reference(reference.c_str())) return a;
    const MissingReference names = reference_names(reference);
    if (names.object.empty()) return nullptr; // an object needs a name
    ensure_attribute(names.object.c_str(), names.attribute.c_str());
    return attribute_find_by_reference(reference.c_str());
}

bool is_term(const ParseNode& n, int16_t kind) {
    return n.sort == NODE_IS_TERM && n.term->term_kind == kind;
}
bool is_operator(const ParseNode& n, int16_t code) {
    return is_term(n, TERM_OPERATOR) && n.term->operator_code == code;
}
bool is_call(const ParseNode& n) {
    return is_term(n, TERM_FUNCTION);
}

int precedence(const ParseNode& n) {
    return operator_precedence(n.term->operator_code);
}

void swap_last_two(std::vector<ParseNode>& v) {
    if (v.size() >= 2) std::swap(v[v.size() - 1], v[v.size() - 2]);
}

// Reads the tokens into the tree; false when a reference stayed unresolved
// or a term found no storage.
bool read_tokens(const std::string& text, ParseTree& tree) {
    bool ok = true;
    // Indexes of the groups still open, innermost last. The top level is never popped, so back()
    // is always valid, and a bracket left open simply ends with the text.
    std::vector<size_t> open{tree.add(GROUP_PAREN)};
    bool after_function = false;
    std::string token;
    for (size_t pos = 0; next_token(text, &pos, &token);) {
        if (token == "(") {
            // The group is added before the parent is indexed, and its code decides its later
            // handling: argument lists go to split_arguments, plain brackets to arrange.
            const size_t g = tree.add(after_function ? GROUP_ARGUMENTS : GROUP_PAREN);
            tree.groups[open.back()].nodes.push_back(ParseNode{NODE_IS_GROUP, nullptr, g});
            open.push_back(g);
            after_function = false;
            continue;
        }
        if (token == ")") {
            if (open.size() == 1) break; // an extra ")" ends the text
            open.pop_back();
            continue;
        }
        after_function = false;
        std::vector<ParseNode>& nodes = tree.groups[open.back()].nodes;
        if (token == ",") {
            nodes.push_back(ParseNode{NODE_IS_COMMA, nullptr, 0});
            continue;
        }
        ExprTerm* term = nullptr;
        const int op = lookup_keyword(ArithOps, token.c_str());
        if (op >= 0) {
            term = expr_term_new(TERM_OPERATOR, nullptr, 0, static_cast<int16_t>(op));
        } else {
            Attribute* reference = nullptr;
            if (is_reference(token)) {
                reference = resolve_reference(token.substr(1, token.size() - 2));
                // The token is not dropped: it falls through and becomes a literal with its angle
                // brackets, while the result is already false.
                if (!reference) ok = false;
            }
            if (reference) {
                term = expr_term_new(TERM_ATTRIBUTE, reference, 0, -1);
            } else {
                const bool in_quotes = quoted(token);
                Word* w = word_intern(in_quotes ? token.substr(1, token.size() - 2) : token);
                if (!w) {
                    ok = false;
                    continue;
                }
                // An unquoted word is a function call when the next character after any blanks is
                // "(". Quoting the word keeps it a literal even there.
                const size_t next = text.find_first_not_of(' ', pos);
                const bool call = !in_quotes && next != std::string::npos && text[next] == '(';
                term = expr_term_new(call ? TERM_FUNCTION : TERM_LITERAL, w, 0, -1);
                after_function = call && term;
            }
        }
        if (!term) {
            ok = false;
            continue;
        }
        nodes.push_back(ParseNode{NODE_IS_TERM, term, 0});
    }
    return ok;
}

// Steps 3 to 6 for one group whose nested groups are done: argument counts,
// unary minus, grouping by precedence, postfix order.
void arrange(ParseTree& tree, size_t g) {
    std::vector<ParseNode>& v = tree.groups[g].nodes;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!is_call(v[i])) continue;
        // The first argument group behind a call is its own, because nothing in this group has
        // been wrapped yet. That group has a higher index and was already split, so its node count
        // is the number of arguments; f() gives 0.
        for (size_t j = i + 1; j < v.size(); ++j)
            if (v[j].sort == NODE_IS_GROUP && tree.groups[v[j].group].code == GROUP_ARGUMENTS) {
                v[i].term->arg_count = static_cast<int16_t>(tree.groups[v[j].group].nodes.size());
                break;
            }
    }
    // A minus at the start of a group or right after another operator has no left operand, so it
    // is a negation. In 2*-3 the minus follows "*" and becomes OP_NEGATE; in 2-3 it stays a
    // subtraction.
    for (size_t i = 0; i < v.size(); ++i)
        if (is_operator(v[i], OP_SUBTRACT) && (i == 0 || is_term(v[i - 1], TERM_OPERATOR)))
            v[i].term->operator_code = OP_NEGATE;
    int k = 0;
    for (const ParseNode& n : v)
        k += is_term(n, TERM_OPERATOR) || is_call(n);
    // Each round wraps one operation, and one fewer than their number is wrapped because the last
    // stays directly in this group. For 1+2*3, k is 2: the single round turns 2*3 into a group
    // holding 2 3 *, leaving 1 + G, which the swap at the end makes 1 G +.
    for (int round = 1; round < k; ++round) {
        size_t chosen = v.size();
        // Calls go before any operator, so that a function and its arguments are already a single
        // operand when the operators around them are wrapped.
        for (size_t i = 0; i < v.size() && chosen == v.size(); ++i)
            if (is_call(v[i])) chosen = i;
        if (chosen == v.size()) {
            int best = 0;
            // The strict comparison keeps the leftmost of equally tight operators, so 8-3-2 groups
            // as (8-3)-2 and 2^3^2 as (2^3)^2.
            for (size_t i = 0; i < v.size(); ++i)
                if (is_term(v[i], TERM_OPERATOR) && precedence(v[i]) > best) {
                    best = precedence(v[i]);
                    chosen = i;
                }
        }
        // One wrap can swallow several operators when operands are missing, so none may be left
        // before the rounds run out.
        if (chosen == v.size()) break;
        const bool prefix = is_call(v[chosen]) || is_operator(v[chosen], OP_NEGATE);
        // A call or negation takes only the node behind it; a binary operator takes both
        // neighbours. At either end of the group the range is cut short, and the incomplete
        // operation is left for group_passes to refuse.
        const size_t first = prefix || chosen == 0 ? chosen : chosen - 1;
        const size_t last = chosen + 1 < v.size() ? chosen + 1 : chosen;
        const size_t wrapped = tree.add(GROUP_OPERATION);
        std::vector<ParseNode>& w = tree.groups[wrapped].nodes;
        w.assign(v.begin() + static_cast<std::ptrdiff_t>(first),
                 v.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        // Puts the operator or function last: 2 * 3 becomes 2 3 *, and a call becomes its
        // arguments followed by the function.
        swap_last_two(w);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                v.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        v[first] = ParseNode{NODE_IS_GROUP, nullptr, wrapped};
    }
    if (tree.groups[g].code != GROUP_ARGUMENTS) swap_last_two(v);
}

// Wraps every run of an argument list up to a comma into its own group.
// A run starts at whatever follows a comma, so an empty argument leaves the
// next comma inside the following argument.
void split_arguments(ParseTree& tree, size_t g) {
    // The nodes are moved out first and replaced at the end by one group per argument, so each
    // term still stands in exactly one group.
    std::vector<ParseNode> nodes = std::move(tree.groups[g].nodes);
    std::vector<ParseNode> arguments;
    std::vector<ParseNode> run;
    auto close_run = [&]() {
        const size_t a = tree.add(GROUP_OPERATION);
        tree.groups[a].nodes = std::move(run);
        run.clear();
        arrange(tree, a);
        arguments.push_back(ParseNode{NODE_IS_GROUP, nullptr, a});
    };
    for (const ParseNode& n : nodes) {
        if (n.sort == NODE_IS_COMMA && !run.empty()) {
            close_run();
            continue;
        }
        run.push_back(n);
    }
    // After a trailing comma the run is empty and adds no argument, so f(1,) has one argument.
    if (!run.empty()) close_run();
    tree.groups[g].nodes = std::move(arguments);
}

// A literal counts as an operand only if its word is a number. That is why hyphenated words such
// as low-risk are not taken as a subtraction and end up as one literal.
bool operand(const ParseNode& n) {
    if (n.sort == NODE_IS_GROUP || is_term(n, TERM_ATTRIBUTE)) return true;
    return is_term(n, TERM_LITERAL) && n.term->target &&
           static_cast<Word*>(n.term->target)->is_number;
}

// Expects the order arrange leaves behind: operands first, operator or function last. An argument
// list may hold any number of groups, even none, but an empty group of another kind fails.
bool group_passes(const ParseGroup& group, uint16_t code) {
    const std::vector<ParseNode>& v = group.nodes;
    if (code == GROUP_ARGUMENTS) {
        for (const ParseNode& n : v)
            if (n.sort != NODE_IS_GROUP) return false;
        return true;
    }
    switch (v.size()) {
    // A lone literal passes only under GROUP_OPERATION, as an argument or as the whole text. In
    // plain brackets it fails, so (5) is kept verbatim as one literal, whereas a bracketed
    // attribute reference passes.
    case 1:
        return v[0].sort == NODE_IS_GROUP || is_term(v[0], TERM_ATTRIBUTE) ||
               (code == GROUP_OPERATION && is_term(v[0], TERM_LITERAL));
    case 2:
        return (operand(v[0]) && is_operator(v[1], OP_NEGATE)) || is_call(v[1]);
    case 3:
        return operand(v[0]) && operand(v[1]) && is_term(v[2], TERM_OPERATOR) &&
               !is_operator(v[2], OP_NEGATE);
    default:
        return false;
    }
}

bool well_formed(const ParseTree& tree) {
    // The top level was made as GROUP_PAREN but is checked as GROUP_OPERATION, so that a text of a
    // single word or number passes.
    std::vector<std::pair<size_t, uint16_t>> todo{{0, GROUP_OPERATION}};
    while (!todo.empty()) {
        // The pair is copied, since pop_back destroys the element.
        const auto [g, code] = todo.back();
        todo.pop_back();
        if (!group_passes(tree.groups[g], code)) return false;
        for (const ParseNode& n : tree.groups[g].nodes)
            if (n.sort == NODE_IS_GROUP) todo.emplace_back(n.group, tree.groups[n.group].code);
    }
    return true;
}

// Appends the stored form: each nested group between its opener and closer.
void flatten(const ParseTree& tree, List* list, std::unordered_set<const ExprTerm*>& stored) {
    struct Frame {
        size_t group;
        size_t next;
    };
    std::vector<Frame> stack{{0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const ParseGroup& group = tree.groups[f.group];
        if (f.next == group.nodes.size()) {
            // The top level gets no marks of its own.
            if (stack.size() > 1) expression_append_mark(list, group.code, true);
            stack.pop_back();
            continue;
        }
        // next is advanced before the push below, which may move the stack's storage and leave f
        // dangling.
        const ParseNode& n = group.nodes[f.next++];
        if (n.sort == NODE_IS_TERM) {
            // Only terms the list took are noted; a term it refused stays with the tree and is
            // released by free_unstored.
            if (expression_append_term(list, n.term)) stored.insert(n.term);
        } else if (n.sort == NODE_IS_GROUP) {
            expression_append_mark(list, tree.groups[n.group].code, false);
            stack.push_back(Frame{n.group, 0});
        }
    }
}

// Frees the terms that did not reach the list, releasing their words.
void free_unstored(const ParseTree& tree, const std::unordered_set<const ExprTerm*>& stored) {
    // The leftover terms are gathered in a scratch list so that release_expression can free them
    // together. A term already stored must not get in here, because the caller's list still uses
    // it.
    List* scratch = list_create();
    for (const ParseGroup& group : tree.groups)
        for (const ParseNode& n : group.nodes)
            if (n.sort == NODE_IS_TERM && !stored.count(n.term))
                expression_append_term(scratch, n.term);
    release_expression(scratch);
}

} // namespace

// Negation binds tighter than "^", so -2^2 is read as (-2)^2. The 0 for other codes is never
// chosen in arrange, whose search starts from 0.
int operator_precedence(int16_t operator_code) {
    switch (operator_code) {
    case OP_ADD:
    case OP_SUBTRACT:
        return 1;
    case OP_MULTIPLY:
    case OP_DIVIDE:
        return 2;
    case OP_POWER:
        return 3;
    case OP_NEGATE:
        return 4;
    default:
        return 0;
    }
}

bool parse_expression(List* list, const char* text) {
    return parse_expression(list, std::string(text ? text : ""));
}

bool parse_expression(List* list, const std::string& text) {
    if (!list) return false;
    ParseTree tree;
    bool ok = read_tokens(text, tree);
    // The count is fixed before the loop because arranging adds groups at the end, and those are
    // already in postfix order. Going down from there handles nested groups before the group that
    // holds them.
    const size_t read = tree.groups.size();
    for (size_t g = read; g-- > 0;) {
        if (tree.groups[g].code == GROUP_ARGUMENTS)
            split_arguments(tree, g);
        else
            arrange(tree, g);
    }
    std::unordered_set<const ExprTerm*> stored;
    // Nothing has been added to the list up to here, so the one-word fallback never follows a
    // half-written expression.
    if (well_formed(tree)) {
        flatten(tree, list, stored);
    } else {
        // Anything that is not well-formed arithmetic is one word, verbatim.
        Word* w = word_intern(quoted(text) ? text.substr(1, text.size() - 2) : text);
        ExprTerm* t = w ? expr_term_new(TERM_LITERAL, w, 0, -1) : nullptr;
        if (!t || !expression_append_term(list, t)) ok = false;
    }
    free_unstored(tree, stored);
    return ok;
}

// Entries are added in text order and once per occurrence, so a reference used twice is listed
// twice. Those found before a failing one stay in the vector. With missing null, only the result
// is given.
bool expression_missing_references(const std::string& text,
                                   std::vector<MissingReference>* missing) {
    if (!text_storable(text)) return false;
    std::string token;
    for (size_t pos = 0; next_token(text, &pos, &token);) {
        if (!is_reference(token)) continue;
        const std::string reference = token.substr(1, token.size() - 2);
        if (attribute_find_by_reference(reference.c_str())) continue;
        MissingReference names = reference_names(reference);
        if (names.object.empty()) return false;
        if (missing) missing->push_back(std::move(names));
    }
    return true;
}

// The const char* form of parse_expression is the one called, so a null text is checked as an
// empty one.
bool check_expression_text(const char* text) {
    List* scratch = list_create();
    const bool ok = parse_expression(scratch, text);
    release_expression(scratch);
    discard_pending_words();
    return ok;
}
