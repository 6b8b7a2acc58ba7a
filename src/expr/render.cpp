/*
 * Turns an expression kept as a flat list of postfix terms and group marks into infix text. One
 * pass builds a table of groups that refer to each other by index, a second moves the operator
 * that ends a group one place forward, and a third walks the groups with an explicit stack and
 * writes them out. The clause form puts object, attribute and relation in front of a value word or
 * such an expression.
 */
#include "expr/render.h"

#include <vector>

#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/bounded.h"
#include "model/expression.h"
#include "model/objects.h"
#include "model/words.h"

namespace {

struct RenderNode {
    const ExprTerm* term; // null for a group
    // Index into the groups table, read only when term is null; an index stays good while the
    // table grows, a pointer would not.
    size_t group;
};

struct RenderGroup {
    uint16_t code;
    std::vector<RenderNode> nodes;
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A literal needs quotes when it would not read back as one token.
bool needs_quotes(const std::string& t) {
    if (t.empty()) return true;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // The sign of an exponent needs no quotes: in 1e+5 the + follows an e that follows a
        // digit, while a-b is quoted. The test i >= 2 also keeps t[i - 2] inside the string.
        if ((c == '+' || c == '-') && i >= 2 && (t[i - 1] == 'e' || t[i - 1] == 'E') &&
            is_digit(t[i - 2]))
            continue;
        if (c == ' ' || c == ',' || c == '*' || c == '/' || c == '^' || c == '(' || c == ')' ||
            c == '<' || c == '>' || c == '+' || c == '-')
            return true;
    }
    return false;
}

void write_term(std::string& out, const ExprTerm* t) {
    switch (t->term_kind) {
    case TERM_OPERATOR:
        if (t->operator_code == OP_NEGATE)
            out += '-';
        else
            out.append(" ").append(keyword_name(ArithOps, t->operator_code)).append(" ");
        break;
    case TERM_FUNCTION:
        out += word_text(static_cast<const Word*>(t->target));
        break;
    case TERM_ATTRIBUTE: {
        const Attribute* a = static_cast<const Attribute*>(t->target);
        out += '<';
        if (a) {
            out += object_name(a->owner);
            if (a->name) out.append(" | ").append(word_text(a->name));
        }
        out += '>';
        break;
    }
    default: {
        const std::string text = word_text(static_cast<const Word*>(t->target));
        if (needs_quotes(text))
            out.append("\"").append(text).append("\"");
        else
            out += text;
        break;
    }
    }
}

} // namespace

std::string render_expression(const List* expression) {
    // Rebuild the nesting from the marks (an unclosed group closes at the
    // end, a stray closer is ignored), then undo the postfix order.
    std::vector<RenderGroup> groups{{GROUP_PAREN, {}}};
    std::vector<size_t> open{0};
    for (ListNode* n = list_first(expression); n; n = node_next(n)) {
        if (node_kind(n) == NODE_MARK) {
            if (expression_mark_closes(n)) {
                if (open.size() > 1) open.pop_back();
            } else {
                // The group is added before its parent is looked up, since push_back may move the
                // table.
                groups.push_back(RenderGroup{node_tag(n), {}});
                groups[open.back()].nodes.push_back(RenderNode{nullptr, groups.size() - 1});
                open.push_back(groups.size() - 1);
            }
        } else if (const ExprTerm* t = expression_term(n)) {
            groups[open.back()].nodes.push_back(RenderNode{t, 0});
        }
    }
    // Postfix a b + becomes a + b, and an operand followed by its negation becomes -a. Argument
    // groups keep their order because their nodes are separate arguments.
    for (RenderGroup& g : groups)
        if (g.code != GROUP_ARGUMENTS && g.nodes.size() >= 2)
            std::swap(g.nodes[g.nodes.size() - 1], g.nodes[g.nodes.size() - 2]);

    std::string out;
    struct Frame {
        size_t group;
        size_t next;
    };
    std::vector<Frame> stack{{0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const RenderGroup& g = groups[f.group];
        // The outermost group is GROUP_PAREN too, but gets no brackets because the stack then
        // holds only its frame.
        const bool bracketed =
            stack.size() > 1 && (g.code == GROUP_PAREN || g.code == GROUP_ARGUMENTS);
        if (f.next == 0 && bracketed) out += '(';
        if (f.next == g.nodes.size()) {
            if (bracketed) out += ')';
            stack.pop_back();
            continue;
        }
        if (f.next > 0 && g.code == GROUP_ARGUMENTS) out += ',';
        // next moves on before a push, because push_back may move the stack and leave f dangling.
        const RenderNode& n = g.nodes[f.next++];
        if (n.term)
            write_term(out, n.term);
        else
            stack.push_back(Frame{n.group, 0});
    }
    return out;
}

void render_expression(char* out, size_t max_len, const List* expression) {
    bounded_append(out, max_len, render_expression(expression).c_str());
}

std::string render_clause(const Clause* clause, const Attribute* as) {
    std::string s;
    // The replacement supplies both the object and the attribute name; relation and value stay the
    // clause's.
    const Attribute* a = as ? as : clause->attribute;
    s += object_name(a ? a->owner : nullptr);
    s += ' ';
    s += attribute_name(a);
    s += ' ';
    s += keyword_name(Relations, clause->relation);
    s += ' ';
    if (clause->value_word)
        s += word_text(clause->value_word);
    else
        s += render_expression(clause->value_expression);
    return s;
}
