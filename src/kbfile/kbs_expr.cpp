/*
 * Converts one value between its tokens and the flat, postfix, group-marked node list in which an
 * expression is stored. Reading builds a tree in read_nodes, regroups it by precedence in arrange,
 * tests it in well_formed and flattens it; text that does not fit becomes one literal, while a
 * broken reference, too deep nesting or a malformed braced form is an error. Writing rebuilds the
 * tree, prints it as infix text and reads that text back, falling to the braced raw form if any
 * node differs. Both directions therefore hang together: a change to the reader's grouping also
 * changes which stored lists can be printed as infix.
 */
#include "kbfile/kbs_expr.h"

#include <cstdlib>
#include <utility>

#include "expr/keywords.h"
#include "expr/parser.h"
#include "model/expression.h"
#include "model/objects.h"
#include "model/words.h"

namespace {

// Limits parentheses in read_nodes and open marks in unflatten. The reader accepts 64 nested "("
// and reports the 65th as an error; the writer merely changes to the raw form.
constexpr int DEPTH_MAX = 64;

// The expression as a tree while it is grouped, as the expression parser
// groups typed text: nested groups, terms and (only while reading) commas.
struct Node {
    enum Type : uint8_t { TERM, GROUP, COMMA } type = TERM;
    // Stays 0 for terms and commas, so arrange can compare the next node's code with
    // GROUP_ARGUMENTS without testing its type first.
    uint16_t code = 0;
    std::vector<Node> kids;
    KbsExprItem term;
};

// Returns false in every case so that callers can fill the error and leave in one statement. At
// the end of the line callers pass an earlier token, since *end must not be read.
bool fail(KbsLexError* error, const KbsToken& at, std::string found, std::string expected) {
    error->column = at.column;
    error->found = std::move(found);
    error->expected = std::move(expected);
    return false;
}

bool is_name(const KbsToken& t) {
    return t.kind == KBS_WORD || t.kind == KBS_STRING;
}

// <object|attribute> or <object> from the "<" at *p.
bool read_reference(const KbsToken*& p, const KbsToken* end, KbsExprItem* item,
                    KbsLexError* error) {
    // The caller has already checked that *p is "<". The kind is TERM_ATTRIBUTE even for <object>
    // alone; `named` tells the two forms apart.
    const KbsToken& open = *p++;
    item->kind = TERM_ATTRIBUTE;
    item->column = open.column;
    if (p == end || !is_name(*p))
        return fail(error, p == end ? open : *p, p == end ? "the end of the line" : p->text,
                    "an object's name after \"<\"");
    item->object = p++->text;
    if (p != end && kbs_is_symbol(*p, "|")) {
        ++p;
        if (p == end || !is_name(*p))
            return fail(error, p == end ? open : *p, p == end ? "the end of the line" : p->text,
                        "an attribute's name after \"|\"");
        item->attribute = p++->text;
        item->named = true;
    }
    if (p == end || !kbs_is_symbol(*p, ">"))
        return fail(error, p == end ? open : *p,
                    p == end ? "the end of the line" : kbs_token_shown(*p),
                    "\">\" to close the reference");
    ++p;
    return true;
}

// Gives the operator's code or -1. The index in OPS is itself the code, so the array's order must
// stay that of the operator codes. "-" always comes out as subtraction here; arrange decides later
// whether it is a negation.
int16_t operator_of(const KbsToken& t) {
    if (t.kind != KBS_SYMBOL) return -1;
    static const char* const OPS[] = {"+", "-", "*", "/"};
    for (int16_t i = 0; i < 4; ++i)
        if (t.text == OPS[i]) return i;
    return t.text == "^" ? int16_t(OP_POWER) : int16_t(-1);
}

// Reads nodes into `group` up to its ")" (or the end at the top level).
// False with the error for a reference written wrong or nesting too deep;
// *shaped false for what cannot be arithmetic (a stray symbol or ")").
bool read_nodes(const KbsToken*& p, const KbsToken* end, Node* group, int depth, bool* shaped,
                KbsLexError* error) {
    // Carries the finding that a word stands before "(" over to the next pass of the loop, where
    // that "(" opens an argument group instead of a plain parenthesis.
    bool function_next = false;
    while (p != end) {
        const KbsToken& t = *p;
        if (kbs_is_symbol(t, ")")) {
            if (depth == 0) {
                *shaped = false;
                // Reading goes on after a stray ")" although the text can no longer be arithmetic,
                // so that a badly written reference further along is still reported instead of
                // being swallowed into a literal.
                ++p;
                continue;
            }
            ++p;
            return true;
        }
        Node node;
        if (kbs_is_symbol(t, "(")) {
            // Bounds the recursion of read_nodes. Unlike a stray symbol, this is a hard error and
            // does not turn the value into plain text.
            if (depth + 1 > DEPTH_MAX)
                return fail(error, t, "\"(\"", "an expression nested less deeply");
            node.type = Node::GROUP;
            node.code = function_next ? GROUP_ARGUMENTS : GROUP_PAREN;
            ++p;
            if (!read_nodes(p, end, &node, depth + 1, shaped, error)) return false;
            function_next = false;
            group->kids.push_back(std::move(node));
            continue;
        }
        function_next = false;
        if (kbs_is_symbol(t, ",")) {
            node.type = Node::COMMA;
            ++p;
        } else if (kbs_is_symbol(t, "<")) {
            if (!read_reference(p, end, &node.term, error)) return false;
        } else if (const int16_t op = operator_of(t); op >= 0) {
            node.term.kind = TERM_OPERATOR;
            node.term.operator_code = op;
            node.term.column = t.column;
            ++p;
        } else if (is_name(t)) {
            node.term.text = t.text;
            node.term.column = t.column;
            ++p;
            // A bare word right before "(" names a function.
            if (t.kind == KBS_WORD && p != end && kbs_is_symbol(*p, "(")) {
                node.term.kind = TERM_FUNCTION;
                function_next = true;
            }
        } else {
            *shaped = false;
            ++p;
            continue;
        }
        group->kids.push_back(std::move(node));
    }
    return true;
}

bool is_term(const Node& n, int16_t kind) {
    return n.type == Node::TERM && n.term.kind == kind;
}

// Splits argument lists, counts arguments, marks unary minus, groups by
// precedence and puts every group in postfix order; false for a shape the
// parser would not take (an empty argument, an operator without operand).
bool arrange(Node* g) {
    // An argument list is cut at its commas into one GROUP_OPERATION group per argument, and each
    // is then arranged by itself. The list keeps its written order and is not put in postfix.
    if (g->code == GROUP_ARGUMENTS) {
        std::vector<Node> args;
        Node arg;
        arg.type = Node::GROUP;
        arg.code = GROUP_OPERATION;
        // Set once a comma was seen. It separates "f()", which has no arguments and is accepted,
        // from "f(1,)", whose last argument is empty and is refused.
        bool any = false;
        for (Node& k : g->kids) {
            if (k.type == Node::COMMA) {
                if (arg.kids.empty()) return false;
                args.push_back(std::move(arg));
                arg = Node{};
                arg.type = Node::GROUP;
                arg.code = GROUP_OPERATION;
                any = true;
                continue;
            }
            arg.kids.push_back(std::move(k));
        }
        if (!arg.kids.empty())
            args.push_back(std::move(arg));
        else if (any)
            return false;
        g->kids = std::move(args);
        for (Node& a : g->kids)
            if (!arrange(&a)) return false;
        return true;
    }
    // Inner groups are arranged before this one. A "-" is a negation when it comes first or
    // follows another operator: in "2 * -3" it follows "*", in "2 - 3" it follows a term and stays
    // a subtraction.
    for (size_t i = 0; i < g->kids.size(); ++i) {
        Node& k = g->kids[i];
        if (k.type == Node::COMMA) return false;
        if (k.type == Node::GROUP && !arrange(&k)) return false;
        if (is_term(k, TERM_OPERATOR) && k.term.operator_code == OP_SUBTRACT &&
            (i == 0 || is_term(g->kids[i - 1], TERM_OPERATOR)))
            k.term.operator_code = OP_NEGATE;
    }
    // The arguments' counts are known once their groups are split.
    for (size_t i = 0; i + 1 < g->kids.size(); ++i)
        if (is_term(g->kids[i], TERM_FUNCTION) && g->kids[i + 1].code == GROUP_ARGUMENTS)
            g->kids[i].term.arg_count = int16_t(g->kids[i + 1].kids.size());
    // Counts the operators and functions at this level. Each round below wraps one of them with
    // its operands, and the last one is left to be the group's own operation, hence one round
    // fewer than the count.
    size_t k = 0;
    for (const Node& n : g->kids)
        if (is_term(n, TERM_OPERATOR) || is_term(n, TERM_FUNCTION)) ++k;
    for (size_t round = 1; round < k; ++round) {
        size_t at = g->kids.size();
        int best = 0;
        // The first function wins outright; otherwise the highest precedence does. The strict ">"
        // keeps the leftmost of equals, so "9 - 4 - 2" wraps "9 - 4" first. An operator of
        // precedence 0 would never be chosen.
        for (size_t i = 0; i < g->kids.size(); ++i) {
            const Node& n = g->kids[i];
            if (is_term(n, TERM_FUNCTION)) {
                at = i;
                break;
            }
            if (is_term(n, TERM_OPERATOR) && operator_precedence(n.term.operator_code) > best) {
                best = operator_precedence(n.term.operator_code);
                at = i;
            }
        }
        if (at == g->kids.size()) return false;
        const Node& chosen = g->kids[at];
        const bool prefix =
            is_term(chosen, TERM_FUNCTION) || chosen.term.operator_code == OP_NEGATE;
        // For a binary operator at index 0 this subtraction wraps around, but the next test
        // refuses that case before `first` is used. The same test refuses an operator or function
        // with nothing after it.
        const size_t first = prefix ? at : at - 1;
        if ((!prefix && at == 0) || at + 1 >= g->kids.size()) return false;
        Node wrap;
        wrap.type = Node::GROUP;
        wrap.code = GROUP_OPERATION;
        for (size_t i = first; i <= at + 1; ++i)
            wrap.kids.push_back(std::move(g->kids[i]));
        // Swapping the last two puts the operation last in each shape: "a + b" becomes a b +, "-
        // a" becomes a followed by the negation, and a function ends up behind its arguments.
        std::swap(wrap.kids[wrap.kids.size() - 2], wrap.kids.back());
        g->kids.erase(g->kids.begin() + long(first), g->kids.begin() + long(at) + 2);
        g->kids.insert(g->kids.begin() + long(first), std::move(wrap));
    }
    // Does the same for the operation that was left. With "*" ranked above "+", "1 + 2 * 3" has
    // its "2 * 3" wrapped as [2 3 *], leaving 1 + [2 3 *], and this swap gives 1 [2 3 *] +.
    if (g->kids.size() >= 2) std::swap(g->kids[g->kids.size() - 2], g->kids.back());
    return true;
}

bool is_numeric_literal(const Node& n) {
    return is_term(n, TERM_LITERAL) && text_reads_as_number(n.term.text.c_str(), nullptr);
}

// A literal counts only if it reads as a number. That keeps ordinary wording out of arithmetic:
// the tokens red, "-" and brown have the shape of a subtraction but are kept as text.
bool is_operand(const Node& n) {
    return n.type == Node::GROUP || is_term(n, TERM_ATTRIBUTE) || is_numeric_literal(n);
}

// The parser's test of a well-formed group; `code` is how it is judged.
bool well_formed(const Node& g, uint16_t code) {
    // Expects the postfix order left by arrange. Inner groups are judged by their own code, while
    // the outermost one is judged by the code the caller passes, which need not be its own.
    for (const Node& k : g.kids)
        if (k.type == Node::GROUP && !well_formed(k, k.code)) return false;
    const std::vector<Node>& n = g.kids;
    if (code == GROUP_ARGUMENTS) {
        for (const Node& k : n)
            if (k.type != Node::GROUP) return false;
        return true;
    }
    switch (n.size()) {
    case 1:
        // A lone literal is accepted in an operation group, which includes each argument, but not
        // in parentheses: "f(red)" is a call, while "(red)" is kept as text.
        return n[0].type == Node::GROUP || is_term(n[0], TERM_ATTRIBUTE) ||
               (code == GROUP_OPERATION && is_term(n[0], TERM_LITERAL));
    case 2:
        return (is_operand(n[0]) && is_term(n[1], TERM_OPERATOR) &&
                n[1].term.operator_code == OP_NEGATE) ||
               is_term(n[1], TERM_FUNCTION);
    case 3:
        return is_operand(n[0]) && is_operand(n[1]) && is_term(n[2], TERM_OPERATOR) &&
               n[2].term.operator_code != OP_NEGATE;
    default:
        return false;
    }
}

// Moves the terms out of the tree, which is spent afterwards. The outermost group is passed with
// `marked` false because a stored expression has no marks around the whole of it; unflatten counts
// on the same.
void flatten(Node& g, std::vector<KbsExprItem>* items, bool marked) {
    if (marked) {
        KbsExprItem open;
        open.group = g.code;
        items->push_back(open);
    }
    for (Node& k : g.kids) {
        if (k.type == Node::GROUP)
            flatten(k, items, true);
        else
            items->push_back(std::move(k.term));
    }
    if (marked) {
        KbsExprItem close;
        close.group = g.code;
        close.closer = true;
        items->push_back(close);
    }
}

// Indexed by group code minus GROUP_PAREN, for reading and writing alike, so the order must match
// the three consecutive group codes.
const char* const GROUP_WORDS[3] = {"paren", "operation", "arguments"};

// The raw form's nodes after its "{".
bool read_raw(const KbsToken*& p, const KbsToken* end, std::vector<KbsExprItem>* items,
              KbsLexError* error) {
    // The caller has stepped past "{", so p[-1] is that brace; it is kept to give the column if
    // the closing brace is missing. Nodes are taken in the order given, without arranging or a
    // test of shape, which lets this form carry lists that infix text cannot express.
    const KbsToken& open = p[-1];
    while (p != end && !kbs_is_symbol(*p, "}")) {
        const KbsToken& t = *p;
        KbsExprItem item;
        item.column = t.column;
        if (kbs_is(t, "open") || kbs_is(t, "close")) {
            ++p;
            int which = -1;
            for (int i = 0; p != end && i < 3; ++i)
                if (kbs_is(*p, GROUP_WORDS[i])) which = i;
            if (which < 0)
                return fail(error, p == end ? t : *p, p == end ? "the end of the line" : p->text,
                            "paren, operation or arguments");
            ++p;
            item.group = uint16_t(GROUP_PAREN + which);
            item.closer = kbs_is(t, "close");
        } else if (kbs_is(t, "call")) {
            ++p;
            if (p == end || !is_name(*p))
                return fail(error, p == end ? t : *p, p == end ? "the end of the line" : p->text,
                            "a function's name after call");
            item.kind = TERM_FUNCTION;
            item.text = p++->text;
            // Stays -1 if the count is missing, has trailing characters or exceeds 32767, the
            // largest value arg_count can hold. A negative number fails the same test below. The
            // count is taken as written and not compared with the arguments.
            long count = -1;
            if (p != end && p->kind == KBS_WORD) {
                char* stop = nullptr;
                count = std::strtol(p->text.c_str(), &stop, 10);
                if (*stop || count > 32767) count = -1;
            }
            if (count < 0)
                return fail(error, p == end ? t : *p, p == end ? "the end of the line" : p->text,
                            "the number of arguments after the function's name");
            ++p;
            item.arg_count = int16_t(count);
        } else if (kbs_is(t, "neg")) {
            ++p;
            item.kind = TERM_OPERATOR;
            item.operator_code = OP_NEGATE;
        } else if (const int16_t op = operator_of(t); op >= 0) {
            ++p;
            item.kind = TERM_OPERATOR;
            item.operator_code = op;
        } else if (kbs_is_symbol(t, "<")) {
            if (!read_reference(p, end, &item, error)) return false;
        } else if (is_name(t)) {
            ++p;
            item.text = t.text;
        } else {
            return fail(error, t, kbs_token_shown(t), "a term, a group mark or \"}\"");
        }
        items->push_back(std::move(item));
    }
    if (p == end) return fail(error, open, "\"{\" without its \"}\"", "\"}\" on the same line");
    ++p;
    return true;
}

} // namespace

// The tokens must come from `line`, because a literal is cut out of it by their offsets. On
// failure *items may already hold part of a raw list, so callers must not use it.
bool kbs_read_expression(const KbsToken* begin, const KbsToken* end, std::string_view line,
                         std::vector<KbsExprItem>* items, KbsLexError* error) {
    items->clear();
    const KbsToken* p = begin;
    if (p != end && kbs_is_symbol(*p, "{")) {
        ++p;
        if (!read_raw(p, end, items, error)) return false;
        if (p != end)
            return fail(error, *p, kbs_token_shown(*p), "the end of the value after \"}\"");
        return true;
    }
    // A single word or quoted string needs no parsing. Its token text is taken directly, so even a
    // number alone becomes a literal here.
    if (end - begin == 1 && is_name(*begin)) {
        KbsExprItem item;
        item.text = begin->text;
        item.column = begin->column;
        items->push_back(std::move(item));
        return true;
    }
    Node top;
    top.type = Node::GROUP;
    top.code = GROUP_PAREN;
    bool shaped = true;
    if (!read_nodes(p, end, &top, 0, &shaped, error)) return false;
    if (shaped && !top.kids.empty() && arrange(&top) && well_formed(top, GROUP_OPERATION)) {
        flatten(top, items, false);
        return true;
    }
    // Not arithmetic: the text as it stands is one word, as in the editors;
    // quotes around all of it are not part of it.
    KbsExprItem literal;
    // Cutting from the line instead of joining tokens keeps the spacing between words as typed.
    // With no tokens at all the result is still one item, a literal with empty text.
    if (begin != end) {
        const KbsToken& last = end[-1];
        std::string_view text =
            line.substr(begin->offset, last.offset + last.length - begin->offset);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        literal.text.assign(text);
        literal.column = begin->column;
    }
    items->clear();
    items->push_back(std::move(literal));
    return true;
}

namespace {

void append_reference(std::string* out, const Attribute* a) {
    out->push_back('<');
    kbs_append_name(out, object_name(a ? a->owner : nullptr));
    if (a && a->name) {
        out->push_back('|');
        kbs_append_name(out, word_text(a->name));
    }
    out->push_back('>');
}

// Turns a stored node into the form the reader produces, for comparison by same_items. The column
// is left unset because it takes no part in that comparison.
KbsExprItem item_of(const ListNode* n) {
    KbsExprItem item;
    const ExprTerm* t = expression_term(n);
    if (!t) {
        item.group = node_tag(n);
        item.closer = expression_mark_closes(n);
        return item;
    }
    item.kind = t->term_kind;
    if (t->term_kind == TERM_OPERATOR) {
        item.operator_code = t->operator_code;
    } else if (t->term_kind == TERM_ATTRIBUTE) {
        const Attribute* a = static_cast<const Attribute*>(t->target);
        item.object = object_name(a ? a->owner : nullptr);
        item.named = a && a->name;
        if (item.named) item.attribute = word_text(a->name);
    } else {
        item.text = word_text(static_cast<const Word*>(t->target));
        if (t->term_kind == TERM_FUNCTION) item.arg_count = t->arg_count;
    }
    return item;
}

bool same_items(const std::vector<KbsExprItem>& a, const std::vector<KbsExprItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const KbsExprItem &x = a[i], &y = b[i];
        if (x.group != y.group || x.closer != y.closer) return false;
        // A nonzero group means a mark, for which only the code and the closing flag count; the
        // term fields say nothing there.
        if (x.group) continue;
        if (x.kind != y.kind || x.operator_code != y.operator_code || x.text != y.text ||
            x.object != y.object || x.named != y.named || x.attribute != y.attribute ||
            (x.kind == TERM_FUNCTION && x.arg_count != y.arg_count))
            return false;
    }
    return true;
}

// A stored group rebuilt from its marks, back in written (infix) order.
struct Written {
    const ListNode* term = nullptr; // null for a group
    uint16_t code = 0;
    std::vector<Written> kids;
};

bool unflatten(const List* expression, Written* top) {
    // Holds pointers into the kids vectors of the enclosing groups. They stay valid because only
    // the innermost open group's vector grows, and an element of it is pointed to only while that
    // element is itself the innermost group.
    std::vector<Written*> open{top};
    for (const ListNode* n = list_first(expression); n; n = node_next(n)) {
        if (expression_term(n)) {
            Written w;
            w.term = n;
            open.back()->kids.push_back(std::move(w));
        } else if (!expression_mark_closes(n)) {
            Written w;
            w.code = node_tag(n);
            open.back()->kids.push_back(std::move(w));
            open.push_back(&open.back()->kids.back());
            // The top group is counted too, so the 64th nested mark is refused. Operation groups
            // add up as well: a plain sum of 66 terms nests 64 of them and is written raw.
            if (open.size() > DEPTH_MAX) return false;
        } else {
            // A closing mark must match the innermost open group and may never close the top one.
            // Marks left open at the end are caught by the size test after the loop.
            if (open.size() < 2 || open.back()->code != node_tag(n)) return false;
            open.pop_back();
        }
    }
    return open.size() == 1;
}

bool write_infix(std::string* out, Written& g, bool top) {
    // Undoes the postfix swap of arrange, changing the tree in place, so a tree can be written
    // only once. Argument lists were never swapped and keep their order.
    if (top || g.code != GROUP_ARGUMENTS)
        if (g.kids.size() >= 2) std::swap(g.kids[g.kids.size() - 2], g.kids.back());
    // Operation groups get no parentheses, since the reader is expected to find them again by
    // precedence. Where it would not, the comparison in kbs_write_expression notices.
    const bool parens = !top && (g.code == GROUP_PAREN || g.code == GROUP_ARGUMENTS);
    if (parens) out->push_back('(');
    bool first = true;
    for (Written& k : g.kids) {
        if (g.code == GROUP_ARGUMENTS && !top && !first) out->append(", ");
        first = false;
        if (!k.term) {
            if (!write_infix(out, k, false)) return false;
            continue;
        }
        const ExprTerm* t = expression_term(k.term);
        switch (t->term_kind) {
        case TERM_OPERATOR:
            if (t->operator_code == OP_NEGATE)
                out->push_back('-');
            else
                out->append(" ").append(keyword_name(ArithOps, t->operator_code)).append(" ");
            break;
        case TERM_FUNCTION: {
            const std::string name = word_text(static_cast<const Word*>(t->target));
            // Only a bare word is read as a function's name.
            std::string written;
            kbs_append_name(&written, name);
            if (written != name) return false;
            out->append(name);
            break;
        }
        case TERM_ATTRIBUTE:
            append_reference(out, static_cast<const Attribute*>(t->target));
            break;
        default:
            kbs_append_name(out, word_text(static_cast<const Word*>(t->target)));
            break;
        }
    }
    if (parens) out->push_back(')');
    return true;
}

// Writes every node in stored order, each after one space, in the words read_raw understands. It
// needs no balanced marks, so it also serves lists that unflatten refused.
void write_raw(std::string* out, const List* expression) {
    out->push_back('{');
    for (const ListNode* n = list_first(expression); n; n = node_next(n)) {
        out->push_back(' ');
        const ExprTerm* t = expression_term(n);
        if (!t) {
            const uint16_t g = node_tag(n);
            out->append(expression_mark_closes(n) ? "close " : "open ");
            out->append(g >= GROUP_PAREN && g <= GROUP_ARGUMENTS ? GROUP_WORDS[g - GROUP_PAREN]
                                                                 : "paren");
            continue;
        }
        switch (t->term_kind) {
        case TERM_OPERATOR:
            out->append(t->operator_code == OP_NEGATE ? "neg"
                                                      : keyword_name(ArithOps, t->operator_code));
            break;
        case TERM_FUNCTION:
            out->append("call ");
            kbs_append_name(out, word_text(static_cast<const Word*>(t->target)));
            out->append(" ").append(std::to_string(t->arg_count));
            break;
        case TERM_ATTRIBUTE:
            append_reference(out, static_cast<const Attribute*>(t->target));
            break;
        default:
            kbs_append_name(out, word_text(static_cast<const Word*>(t->target)));
            break;
        }
    }
    out->append(" }");
}

} // namespace

void kbs_write_expression(std::string* out, const List* expression) {
    const ListNode* first = list_first(expression);
    // An empty list needs the braces: "{ }" reads back as no items, whereas empty text would read
    // back as one empty literal.
    if (!first) {
        out->append("{ }");
        return;
    }
    const ExprTerm* t = expression_term(first);
    if (!node_next(first) && t && t->term_kind == TERM_LITERAL) {
        kbs_append_name(out, word_text(static_cast<const Word*>(t->target)));
        return;
    }
    if (!node_next(first) && t && t->term_kind == TERM_ATTRIBUTE) {
        append_reference(out, static_cast<const Attribute*>(t->target));
        return;
    }
    // Written as the editors show it only when reading that text back gives
    // every stored node as it is.
    Written top;
    // Built apart from *out so that a failed attempt leaves nothing behind. For example, stored
    // marks that group 1 + 2 before a multiplication by 3, as an operation and not a parenthesis,
    // print as "1 + 2 * 3"; with "*" ranked higher that reads back grouped differently, so the raw
    // form is written.
    std::string text;
    if (unflatten(expression, &top) && write_infix(&text, top, true)) {
        std::vector<KbsToken> tokens;
        KbsLexError error;
        std::vector<KbsExprItem> read, stored;
        if (kbs_tokenize(text, &tokens, &error) &&
            kbs_read_expression(tokens.data(), tokens.data() + tokens.size(), text, &read,
                                &error)) {
            for (const ListNode* n = first; n; n = node_next(n))
                stored.push_back(item_of(n));
            if (same_items(read, stored)) {
                out->append(text);
                return;
            }
        }
    }
    write_raw(out, expression);
}
