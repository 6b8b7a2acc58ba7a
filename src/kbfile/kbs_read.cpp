// Reading a knowledge base's text. The reading goes in two steps: every
// line is read into declarations (names still as text), so that a record
// may name one written further down; then the declarations become records
// of the knowledge base's own file reader (kb_loader.h), numbers standing
// for the names, which kb_resolve links and indexes as it does for a .kb.
// An instance's copies of its classes' attributes that the text leaves out
// are made here, after the ones it writes, as the model's propagation makes
// them.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "expr/keywords.h"
#include "kbfile/comments.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_loader.h"
#include "kbfile/kbs_expr.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_syntax.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/options.h"
#include "model/probe_table.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

using WordNumber = decltype(Word::number);
using ObjectNumber = decltype(Object::number);
using AttributeNumber = decltype(Attribute::number);
using RuleNumber = decltype(Rule::number);
using GoalNumber = decltype(Goal::number);

struct At {
    uint32_t line = 0, column = 0;
};

// A name as the author wrote it, not yet looked up. Its place is kept because the lookup comes
// only after every line is read, when the line itself is no longer at hand for the error.
struct NameAt {
    std::string text;
    At at;
};

// The named flag, not an empty attribute text, is what asks for the object's unnamed attribute.
// "loan" alone leaves it false, "loan|rate" sets it.
struct TargetAt {
    NameAt object, attribute;
    bool named = false;
};

struct Comment {
    uint32_t line; // the body line of the record it stands before
    std::string text;
};

struct ValueDecl {
    uint16_t relation;
    std::string word;
    double certainty;
};

// A bit in set tells that the text wrote the property, and the same bit in bits holds a flag's yes
// or no. "No" therefore sets the bit in set only, which keeps a written "no" apart from a property
// left out.
struct AttrDecl {
    NameAt name;
    bool named = false;
    AttributeOrigin origin = ORIGIN_OWN;
    NameAt from;
    uint16_t set = 0, bits = 0;
    uint16_t combining[3] = {0, 0, 0};
    std::string info, question;
    std::vector<KbsExprItem> formula, follow_up;
    At formula_at, follow_up_at;
    std::vector<ValueDecl> values;
    std::vector<Comment> comments;
    uint32_t lines = 0;
};

// Builder::attributes_of empties the text of a parent name it refuses. The passes after it skip
// empty parent texts and rely on all the others being found.
struct ObjDecl {
    NameAt name;
    std::vector<NameAt> parents;
    std::vector<AttrDecl> attributes;
    std::vector<Comment> comments;
    uint32_t lines = 0;
};

// The list is one of the CLAUSES_ values and decides both the slot in the rule and the tag of the
// node. The value is held in word when one_word is true and in the nodes otherwise, never in both.
struct ClauseDecl {
    int list;
    uint16_t connective, relation;
    TargetAt target;
    // Most values are one word, kept as its text; any other value is its
    // nodes.
    bool one_word = false;
    std::string word;
    std::vector<KbsExprItem> value;
    double certainty;
};

// A rule's clauses are one unbroken run in the shared vector. That holds because a clause is added
// to the last rule only, so a rule starting at clause 5 with 3 clauses owns 5, 6 and 7.
struct RuleDecl {
    uint16_t label = 0;
    int16_t priority = 50;
    bool named = false;
    std::string name;
    uint16_t active = 1;
    size_t first_clause = 0, clauses = 0; // its clauses in Reader::clauses
    uint8_t lists_begun = 0;              // bit n: list n has its first clause
    std::vector<Comment> comments;
    uint32_t lines = 0;
};

struct GoalDecl {
    TargetAt target;
    int16_t priority = 50;
    uint16_t listed = 1, every_instance = 0;
    std::vector<Comment> comments;
};

// Serves both kinds of line: a synonym group has two words or more and no value_of, a lone word
// has exactly one word and perhaps a list of value users.
struct GroupDecl {
    std::vector<NameAt> words;
    std::vector<TargetAt> value_of; // a word's value users, in their order
    std::vector<Comment> comments;
};

// Only the tag stays, as the key for the comments. The value needs no place here, since
// read_option has already put it into effect.
struct OptionDecl {
    uint16_t tag;
    std::vector<Comment> comments;
};

// What a line may continue, which also says where a comment before it goes.
enum Context { IN_NOTHING, IN_OBJECT, IN_ATTRIBUTE, IN_RULE, IN_GOAL };

// The state of the first step. The context tells which vector's last element is still open, and a
// line that continues a record goes to that back() element, so a record must be pushed before its
// context is set.
struct Reader {
    KbsDiagnostics* d;
    std::string_view line;
    uint32_t line_number = 0;
    std::vector<GroupDecl> groups;
    std::vector<GroupDecl> lone_words;
    std::vector<ObjDecl> objects;
    std::vector<RuleDecl> rules;
    std::vector<ClauseDecl> clauses; // every rule's, in order
    std::vector<GoalDecl> goals;
    std::vector<OptionDecl> options;
    std::vector<Comment> end_comments;
    std::vector<std::string> pending; // comment lines before the next line
    Context context = IN_NOTHING;
    int clause_list = 0; // the list the rule's last clause went to

    bool full() const { return d->errors.size() >= KBS_ERRORS_MAX; }
    void error(uint32_t line_no, uint32_t column, std::string construct, std::string found,
               std::string expected, std::string_view source) {
        // The 21st error and later ones only set the flag. A caller need not check the bound, and
        // the list is never empty once something has gone wrong.
        if (full()) {
            d->more = true;
            return;
        }
        KbsError e;
        e.line = line_no;
        e.column = column;
        e.construct = std::move(construct);
        e.found = std::move(found);
        e.expected = std::move(expected);
        e.source_line.assign(source);
        d->errors.push_back(std::move(e));
    }
    // An error on the line being read.
    bool fail(uint32_t column, std::string construct, std::string found, std::string expected) {
        error(line_number, column, std::move(construct), std::move(found), std::move(expected),
              line);
        return false;
    }
};

// The source line of each line number, for errors found after the reading.
struct Lines {
    std::string_view text;
    std::vector<size_t> starts;
    std::string_view line(uint32_t n) const {
        // The end is searched again and a "\r" dropped in the same way as in the reading loop, so
        // the line is the one its columns were counted in. A number past the last line that was
        // read gives an empty text.
        if (n == 0 || n > starts.size()) return {};
        const size_t begin = starts[n - 1];
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        if (end > begin && text[end - 1] == '\r') --end;
        return text.substr(begin, end - begin);
    }
};

std::string end_of_line() {
    return "the end of the line";
}

// Walks the tokens of one line. The reading methods move on only past what they accept, so after a
// failure i stands at the token that was wrong. A method that returns false through fail has
// recorded the error, and its caller only has to return.
struct Cursor {
    Reader& r;
    std::vector<KbsToken>& t; // a name's text is moved out of its token
    size_t i = 0;
    std::string construct;
    // A clause's construct is its rule, named only when an error needs it
    // (most lines are clauses and have none); -1 for another line.
    long rule_label = -1;

    std::string construct_name() const {
        return rule_label >= 0 ? "rule " + std::to_string(rule_label) : construct;
    }

    bool done() const { return i >= t.size(); }
    const KbsToken* peek() const { return done() ? nullptr : &t[i]; }
    std::string found() const { return done() ? end_of_line() : kbs_token_shown(t[i]); }
    // Past the last token this is the column just after it, counted in characters of the token's
    // own text; the 1 is taken off because both counts start at 1. A four-letter last word at
    // column 8 gives 8 + 5 - 1 = 12.
    uint32_t column() const {
        if (!done()) return t[i].column;
        if (t.empty()) return 1;
        return t.back().column + kbs_column(r.line.substr(t.back().offset), t.back().length) - 1;
    }
    // Reports the token at i. A caller that has already gone past the wrong token must step back
    // first, and must restore the text if name() moved it out, or the message would show the wrong
    // thing.
    bool fail(const std::string& expected) {
        return r.fail(column(), construct_name(), found(), expected);
    }
    // A mismatch is no error here and moves nothing, which lets callers use it as a test for
    // optional parts and as the condition of a comma loop.
    bool symbol(const char* s) {
        if (!done() && kbs_is_symbol(t[i], s)) {
            ++i;
            return true;
        }
        return false;
    }
    bool word(const char* w) {
        if (!done() && kbs_is(t[i], w)) {
            ++i;
            return true;
        }
        return false;
    }
    // A quoted string is accepted as well as a plain word, so names with spaces or marks can be
    // written. The text is moved, not copied: the token cannot be shown or read again afterwards
    // unless the caller puts the text back.
    bool name(NameAt* out, const char* expected) {
        if (done() || (t[i].kind != KBS_WORD && t[i].kind != KBS_STRING)) return fail(expected);
        out->text = std::move(t[i].text);
        out->at = {r.line_number, t[i].column};
        ++i;
        return true;
    }
    bool end() { return done() || fail(end_of_line()); }
    bool colon() { return symbol(":") || fail("\":\""); }
    // A whole number, a "-" before it for one below 0.
    bool integer(long low, long high, long* value, const char* expected) {
        // The start is remembered so that a "-" already taken is given back on failure and the
        // error points at the sign. The sign is taken only where the range goes below 0, so "-5"
        // as a rule number fails at the "-".
        const size_t start = i;
        const bool minus = low < 0 && symbol("-");
        if (done() || t[i].kind != KBS_WORD || t[i].text[0] < '0' || t[i].text[0] > '9') {
            i = start;
            return fail(expected);
        }
        char* stop = nullptr;
        const long v = (minus ? -1 : 1) * std::strtol(t[i].text.c_str(), &stop, 10);
        // *stop refuses trailing letters as in "12a". The limit of six characters refuses long
        // digit runs whatever strtol made of them, and is wide enough for the ranges used, whose
        // longest number is 65535. "70000" passes it but is over the high bound of a rule number.
        if (*stop || t[i].text.size() > 6 || v < low || v > high) {
            i = start;
            return fail(expected);
        }
        *value = v;
        ++i;
        return true;
    }
    bool certainty(double* value) {
        if (done() || t[i].kind != KBS_WORD) return fail("a certainty from 0 to 1");
        double v;
        if (!parse_real(t[i].text, &v) || !certainty_in_range(v))
            return fail("a certainty from 0 to 1");
        *value = v;
        ++i;
        return true;
    }
    // A relation: = > < >= <= <> is, is not, SHOW, TEXT, RUN.
    bool relation(uint16_t* code, bool premise) {
        // The place in the table is the code that is stored, 0 for "=" up to 5 for "<>", so the
        // entries cannot be reordered without changing what a clause means.
        static const char* const SYMBOLS[] = {"=", ">", "<", ">=", "<=", "<>"};
        for (uint16_t k = 0; k < 6; ++k)
            if (symbol(SYMBOLS[k])) {
                *code = k;
                return true;
            }
        if (word("is")) {
            *code = word("not") ? REL_IS_NOT : REL_IS;
            return true;
        }
        static const char* const ACTIONS[] = {"show", "text", "run"};
        // The code is REL_SHOW plus the place in the table, so this order must match that of the
        // three action codes. A premise refuses the word before moving past it, which leaves the
        // error's column on the action.
        for (uint16_t k = 0; k < 3; ++k)
            if (!done() && kbs_is(t[i], ACTIONS[k])) {
                if (premise)
                    return fail("a relation a premise can test (= > < >= <= <> is, is not)");
                ++i;
                *code = uint16_t(REL_SHOW + k);
                return true;
            }
        return fail(premise
                        ? "a relation (= > < >= <= <> is, is not)"
                        : "a relation (= > < >= <= <> is, is not) or an action (SHOW, TEXT, RUN)");
    }
    // OBJECT|ATTRIBUTE, or OBJECT for its unnamed attribute.
    bool target(TargetAt* out) {
        if (!name(&out->object, "an object's name (OBJECT|ATTRIBUTE)")) return false;
        if (symbol("|")) {
            out->named = true;
            return name(&out->attribute, "an attribute's name after \"|\"");
        }
        return true;
    }
    // The tokens up to "@" (or the end) as one value.
    size_t value_end() const {
        // Stops at "@" because a certainty may follow there. The parts that take no certainty,
        // such as a formula or a text, pass the token count as the end instead.
        size_t k = i;
        while (k < t.size() && !kbs_is_symbol(t[k], "@"))
            ++k;
        return k;
    }
    bool expression(size_t stop, std::vector<KbsExprItem>* items) {
        // An empty value is refused before the parser is asked. A lexical error already knows its
        // own column, so it goes straight to the reader and not through fail.
        if (stop == i) return fail("a value");
        KbsLexError e;
        if (!kbs_read_expression(t.data() + i, t.data() + stop, r.line, items, &e))
            return r.fail(e.column, construct_name(), e.found, e.expected);
        // A node without a column takes that of the value's first token. The builder reports
        // unknown names by these columns, and 0 would put its caret in no useful place.
        for (KbsExprItem& item : *items)
            item.column = item.column ? item.column : t[i].column;
        i = stop;
        return true;
    }
    // One word of several tokens stands as the line gives it.
    std::string span(size_t stop) const {
        // A single token gives its text as read. Several give the slice of the line from the first
        // one's offset to the last one's end, so the spacing between the words stays as typed.
        if (stop == i + 1) return t[i].text;
        const KbsToken& last = t[stop - 1];
        return std::string(r.line.substr(t[i].offset, last.offset + last.length - t[i].offset));
    }
};

// The body line of the record being read, counted for its comments.
uint32_t* body_line(Reader& r) {
    // The pointer leads into a vector element and is good only until that vector grows, so it must
    // be used before the line is read. It is null for a goal or for no record; read_line asks only
    // when the line continues an object, attribute or rule.
    switch (r.context) {
    case IN_OBJECT:
        return &r.objects.back().lines;
    case IN_ATTRIBUTE:
        return &r.objects.back().attributes.back().lines;
    case IN_RULE:
        return &r.rules.back().lines;
    default:
        return nullptr;
    }
}

std::vector<Comment>* body_comments(Reader& r) {
    switch (r.context) {
    case IN_OBJECT:
        return &r.objects.back().comments;
    case IN_ATTRIBUTE:
        return &r.objects.back().attributes.back().comments;
    case IN_RULE:
        return &r.rules.back().comments;
    default:
        return nullptr;
    }
}

void keep_comments(Reader& r, std::vector<Comment>* into, uint32_t line) {
    for (std::string& text : r.pending)
        into->push_back({line, std::move(text)});
    r.pending.clear();
}

// A property line inside an attribute: PHRASE: VALUE.
bool read_property(Reader& r, Cursor& c) {
    AttrDecl& a = r.objects.back().attributes.back();
    const size_t start = c.i;
    std::string phrase;
    // The words are joined with no space between them, and the table is asked for them in that
    // form. The loop ends at the colon, which is stepped over only once the property is known.
    while (!c.done() && !kbs_is_symbol(c.t[c.i], ":")) {
        if (c.t[c.i].kind == KBS_STRING) break;
        phrase += c.t[c.i].text;
        ++c.i;
    }
    const KbsProperty* p = kbs_property_by_phrase(phrase);
    // Going back to the start makes the error point at the phrase's first word rather than at the
    // place where the search for the colon ended.
    if (!p || c.done()) {
        c.i = start;
        return c.fail("a statement or a property of the attribute (" + kbs_property_list() + ")");
    }
    c.construct = "property \"" + std::string(p->phrase) + "\"";
    ++c.i; // the colon
    switch (p->kind) {
    case PROPERTY_FLAG: {
        bool yes;
        if (c.word("yes"))
            yes = true;
        else if (c.word("no"))
            yes = false;
        else
            return c.fail("yes or no");
        a.set |= p->bit;
        if (yes) a.bits |= p->bit;
        return c.end();
    }
    case PROPERTY_COMBINING: {
        NameAt method;
        if (!c.name(&method, "a combining method (latest, highest, lowest, average, "
                             "cumulative, product)"))
            return false;
        // The name belonging to the code is compared with the word written, so a lookup result
        // whose own name differs does not pass. Codes after COMBINE_PRODUCT are refused too, since
        // the text form offers only the six methods listed.
        const int code = lookup_keyword(CombiningMethods, method.text.c_str());
        if (!names_equal(keyword_name(CombiningMethods, code), method.text.c_str()) ||
            code > COMBINE_PRODUCT) {
            // name() has moved the text out and gone one token on. Both are undone so that the
            // error shows the word that was wrong and its column.
            c.t[--c.i].text = method.text;
            return c.fail("a combining method (latest, highest, lowest, average, cumulative, "
                          "product)");
        }
        a.set |= p->bit;
        a.combining[p->index] = uint16_t(code);
        return c.end();
    }
    case PROPERTY_TEXT: {
        // The text runs to the end of the line, an "@" included, which is why value_end is not
        // used here.
        const size_t stop = c.t.size();
        if (stop == c.i) return c.fail("a text");
        (p->bit == PROP_INFO_TEXT ? a.info : a.question) = c.span(stop);
        a.set |= p->bit;
        c.i = stop;
        return true;
    }
    case PROPERTY_EXPRESSION: {
        // The place is taken before the expression is read, because reading moves the cursor to
        // the end of the line. Of it the builder needs the line, as each node carries its own
        // column.
        std::vector<KbsExprItem>& items = p->bit == PROP_FORMULA ? a.formula : a.follow_up;
        (p->bit == PROP_FORMULA ? a.formula_at : a.follow_up_at) = {r.line_number, c.column()};
        if (!c.expression(c.t.size(), &items)) return false;
        a.set |= p->bit;
        return true;
    }
    case PROPERTY_VALUE: {
        // Both parts have defaults, but a relation must be written: only the certainty may be left
        // out and is then 1. The actions SHOW, TEXT and RUN are accepted, since this is not a
        // premise.
        ValueDecl v{REL_IS, {}, 1.0};
        if (!c.relation(&v.relation, false)) return false;
        const size_t stop = c.value_end();
        if (stop == c.i) return c.fail("a value");
        v.word = c.span(stop);
        c.i = stop;
        if (c.symbol("@") && !c.certainty(&v.certainty)) return false;
        a.values.push_back(std::move(v));
        return c.end();
    }
    }
    return false;
}

bool read_object(Reader& r, Cursor& c) {
    ObjDecl o;
    c.construct = "object";
    // The record stays even when its line is wrong, so that the lines
    // after it are read as its own and give errors of their own only.
    const bool ok = c.name(&o.name, "the object's name") && c.end();
    keep_comments(r, &o.comments, 0);
    r.objects.push_back(std::move(o));
    r.context = IN_OBJECT;
    return ok;
}

// The names are stored unchecked, as a parent may be declared further down; attributes_of looks
// them up. The colon is optional, but a comma must be followed by another name.
bool read_parents(Reader& r, Cursor& c) {
    ObjDecl& o = r.objects.back();
    c.construct = "parents of object \"" + o.name.text + "\"";
    c.symbol(":");
    do {
        NameAt p;
        if (!c.name(&p, "a parent object's name")) return false;
        o.parents.push_back(std::move(p));
    } while (c.symbol(","));
    return c.end();
}

// Accepts a name or "(general)" or neither, then perhaps "(inherited from OBJECT)" or "(local)".
// Unlike an object, the attribute is added only when the whole line is right, so a wrong line
// never becomes the one that later properties are given to.
bool read_attribute(Reader& r, Cursor& c) {
    ObjDecl& o = r.objects.back();
    AttrDecl a;
    // Set from the line's first word, so that an attribute without a name also has a place for its
    // errors. A name overwrites it with its own column.
    a.name.at = {r.line_number, c.t[0].column};
    c.construct = "attribute of object \"" + o.name.text + "\"";
    if (!c.done() && !kbs_is_symbol(*c.peek(), "(")) {
        if (!c.name(&a.name, "the attribute's name")) return false;
        a.named = true;
        c.construct = "attribute \"" + a.name.text + "\" of object \"" + o.name.text + "\"";
    }
    // The first parenthesis may hold "general" or already the origin. When it is not "general" the
    // cursor steps back onto the "(", and the test below reads it afresh. "(general) (local)" uses
    // both tests, "(local)" only the second.
    if (c.symbol("(")) {
        if (!a.named && c.word("general")) {
            if (!c.symbol(")")) return c.fail("\")\"");
        } else {
            --c.i;
        }
    }
    if (c.symbol("(")) {
        if (c.word("inherited")) {
            if (!c.word("from")) return c.fail("from");
            if (!c.name(&a.from, "the name of the object it inherits from")) return false;
            a.origin = ORIGIN_INHERITED;
        } else if (c.word("local")) {
            a.origin = ORIGIN_LOCAL;
        } else {
            return c.fail(a.named ? "inherited from OBJECT or local"
                                  : "general, inherited from "
                                    "OBJECT or local");
        }
        if (!c.symbol(")")) return c.fail("\")\"");
    }
    if (!c.end()) return false;
    keep_comments(r, &a.comments, 0);
    o.attributes.push_back(std::move(a));
    r.context = IN_ATTRIBUTE;
    return true;
}

bool read_rule_line(Reader& r, Cursor& c, RuleDecl& rule);

// The rule stays even when its line is wrong (as an object does).
bool read_rule(Reader& r, Cursor& c) {
    RuleDecl rule;
    // Taken before any clause of this rule can be read, so it is the index its first clause will
    // get. The count starts at 0 and read_clause raises it with each clause it adds.
    rule.first_clause = r.clauses.size();
    const bool ok = read_rule_line(r, c, rule);
    keep_comments(r, &rule.comments, 0);
    r.rules.push_back(std::move(rule));
    r.context = IN_RULE;
    // Zero means that no list has begun in this rule. Without the reset an AND right after the
    // heading would continue the list of the rule before.
    r.clause_list = 0;
    return ok;
}

// Fills the rule in place as it reads, so the parts before an error are kept. The number matters
// most: the clauses below name their rule by it in their own errors.
bool read_rule_line(Reader&, Cursor& c, RuleDecl& rule) {
    c.construct = "rule";
    long label;
    if (!c.integer(0, 65535, &label, "the rule's number (0 to 65535)")) return false;
    rule.label = uint16_t(label);
    c.construct = "rule " + std::to_string(label);
    if (c.word("priority")) {
        long priority;
        if (!c.integer(-32768, 32767, &priority, "a priority from -32768 to 32767")) return false;
        rule.priority = int16_t(priority);
    }
    if (!c.done() && !kbs_is_symbol(*c.peek(), "(")) {
        NameAt name;
        if (!c.name(&name, "the rule's name, (inactive) or the end of the line")) return false;
        rule.named = true;
        rule.name = name.text;
    }
    if (c.symbol("(")) {
        if (!c.word("inactive")) return c.fail("inactive");
        if (!c.symbol(")")) return c.fail("\")\"");
        rule.active = 0;
    }
    return c.end();
}

// IF, AND, OR, THEN, ELSE, IF UNKNOWN and the clause after it.
bool read_clause(Reader& r, Cursor& c) {
    // The connective starts as AND and changes only for an OR line, so the clause that opens a
    // list is stored with AND. The rule's number is given to the cursor as a number, and becomes
    // text only if an error is reported.
    RuleDecl& rule = r.rules.back();
    ClauseDecl clause{0, CONNECTIVE_AND, REL_IS, {}, false, {}, {}, 0};
    c.rule_label = rule.label;
    const KbsToken& first = c.t[0];
    c.i = 1;
    if (kbs_is(first, "if")) {
        // IF UNKNOWN, unless "unknown" is the object the premise tests.
        const bool unknown = !c.done() && kbs_is(c.t[1], "unknown") &&
                             !(c.t.size() > 2 && kbs_is_symbol(c.t[2], "|"));
        // "IF unknown|age > 3" is a premise about the object "unknown", because a "|" follows. "IF
        // UNKNOWN risk is high" has none there and begins the conclusions kept in
        // CLAUSES_CONCLUSIONS_C.
        if (unknown) {
            ++c.i;
            clause.list = CLAUSES_CONCLUSIONS_C;
        } else {
            clause.list = CLAUSES_PREMISES;
        }
    } else if (kbs_is(first, "then")) {
        clause.list = CLAUSES_CONCLUSIONS;
    } else if (kbs_is(first, "else")) {
        clause.list = CLAUSES_CONCLUSIONS_B;
    } else {
        const bool or_ = kbs_is(first, "or");
        // AND and OR have no list of their own: they go on with the one the last accepted clause
        // went to. Before any such clause there is nothing to continue, and the cursor goes back
        // to 0 so that the error shows the AND or OR itself.
        if (r.clause_list == 0) {
            c.i = 0;
            return c.fail("IF, THEN, ELSE or IF UNKNOWN before " + std::string(or_ ? "OR" : "AND"));
        }
        if (or_ && r.clause_list != CLAUSES_PREMISES) {
            c.i = 0;
            return c.fail("AND: only premises are joined with OR");
        }
        clause.list = r.clause_list;
        clause.connective = or_ ? CONNECTIVE_OR : CONNECTIVE_AND;
    }
    const bool premise = clause.list == CLAUSES_PREMISES;
    if (!premise || r.clause_list != CLAUSES_PREMISES || clause.connective == CONNECTIVE_AND) {
        // A list starts once: a second IF or THEN in one rule is a mistake.
        const bool starts = !kbs_is(first, "and") && !kbs_is(first, "or");
        // Each list has a bit that is set by its first accepted clause. After one THEN a second
        // THEN finds its bit set and is refused, while AND passes because it starts nothing. The
        // mask is eight bits wide, so list numbers must stay below 8.
        if (starts && (rule.lists_begun & (1u << clause.list))) {
            c.i = 0;
            return c.fail(premise ? "AND or OR to add a premise"
                                  : "AND to add a clause to the list begun before");
        }
    }
    // What a clause without "@" gets: 0.2 for a premise, 1 for a conclusion of any of the three
    // lists.
    clause.certainty = premise ? 0.2 : 1.0;
    if (!c.target(&clause.target) || !c.relation(&clause.relation, premise)) return false;
    const size_t stop = c.value_end();
    // In "= high @ 0.8" the value ends at the "@" and is one token, so its text is moved out and
    // no nodes are made. "= 2 * 3" has three tokens and goes to the expression parser, as does a
    // single token that is neither a word nor a string.
    if (stop == c.i + 1 && (c.t[c.i].kind == KBS_WORD || c.t[c.i].kind == KBS_STRING)) {
        clause.one_word = true;
        clause.word = std::move(c.t[c.i++].text);
    } else if (!c.expression(stop, &clause.value)) {
        return false;
    }
    if (c.symbol("@") && !c.certainty(&clause.certainty)) return false;
    if (!c.end()) return false;
    // The state changes only once the whole line is accepted. A clause that failed neither marks
    // its list as begun nor becomes the one that AND continues.
    r.clause_list = clause.list;
    rule.lists_begun = uint8_t(rule.lists_begun | (1u << clause.list));
    r.clauses.push_back(std::move(clause));
    ++rule.clauses;
    return true;
}

// The record is added only when the line is right to its end, so the goals stay in step with the
// comments stored for them by number. Without "priority" it is 50.
bool read_goal(Reader& r, Cursor& c) {
    GoalDecl g;
    c.construct = "goal";
    if (!c.target(&g.target)) return false;
    if (c.word("priority")) {
        long priority;
        if (!c.integer(-32768, 32767, &priority, "a priority from -32768 to 32767")) return false;
        g.priority = int16_t(priority);
    }
    while (c.symbol(",")) {
        std::string phrase;
        const size_t start = c.i;
        while (!c.done() && c.t[c.i].kind == KBS_WORD)
            phrase += c.t[c.i++].text + " ";
        for (char& ch : phrase)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        // Every word was added with a space after it, so the phrases compared here end in a space
        // too. Only the letters A to Z were lowered.
        if (phrase == "not in the report ") {
            g.listed = 0;
        } else if (phrase == "sought in every instance ") {
            g.every_instance = 1;
        } else {
            c.i = start;
            return c.fail("\"not in the report\" or \"sought in every instance\"");
        }
    }
    if (!c.end()) return false;
    keep_comments(r, &g.comments, 0);
    r.goals.push_back(std::move(g));
    r.context = IN_GOAL;
    return true;
}

// Reads two kinds of line. A synonym line takes a comma list of at least two words. A word line
// takes one word, and a comma after it must introduce "value of:" with the attributes that use the
// word, as in "word: high, value of: loan|risk".
bool read_words(Reader& r, Cursor& c, bool group) {
    GroupDecl g;
    c.construct = group ? "synonyms" : "word";
    if (!c.colon()) return false;
    do {
        NameAt w;
        if (!c.name(&w, group ? "a word of the synonym group" : "the word")) return false;
        g.words.push_back(std::move(w));
    } while (group && c.symbol(","));
    if (group && g.words.size() < 2) return c.fail("\",\" and another word of the group");
    // A word's value users, where their order is not that of the attributes.
    if (!group && c.symbol(",")) {
        if (!c.word("value") || !c.word("of") || !c.colon())
            return c.fail("value of: OBJECT|ATTRIBUTE, ...");
        do {
            TargetAt t;
            if (!c.target(&t)) return false;
            g.value_of.push_back(std::move(t));
        } while (c.symbol(","));
    }
    if (!c.end()) return false;
    keep_comments(r, &g.comments, 0);
    (group ? r.groups : r.lone_words).push_back(std::move(g));
    // The record is complete with its line, so nothing stays open. A clause or property line that
    // follows is then an error and cannot slip into an earlier rule or attribute.
    r.context = IN_NOTHING;
    return true;
}

bool read_option(Reader& r, Cursor& c) {
    c.construct = "option";
    NameAt name;
    if (!c.name(&name, "an option's name (trace_inference, report_goals, ...)")) return false;
    const OptionInfo* info = option_info_by_name(name.text.c_str());
    if (!info) {
        c.t[--c.i].text = name.text;
        return c.fail("an option's name (trace_inference, report_goals, ...)");
    }
    c.construct = "option " + std::string(info->name);
    if (!c.colon()) return false;
    if (c.done()) return c.fail("the option's value");
    const std::string value = c.span(c.t.size());
    // The option takes effect here, during the reading, and not with the records. The cursor has
    // not moved yet, so a refused value is reported at its first token together with the values
    // the option allows.
    if (!kbs_option_set(info->tag, value)) return c.fail(kbs_option_values(info->tag));
    c.i = c.t.size();
    OptionDecl o{info->tag, {}};
    keep_comments(r, &o.comments, 0);
    r.options.push_back(std::move(o));
    r.context = IN_NOTHING;
    return true;
}

// The record a line that cannot be read stands in, for its error.
std::string context_name(const Reader& r) {
    switch (r.context) {
    case IN_OBJECT:
        return "object \"" + r.objects.back().name.text + "\"";
    case IN_ATTRIBUTE:
        return "attribute \"" + r.objects.back().attributes.back().name.text + "\"";
    case IN_RULE:
        return "rule " + std::to_string(r.rules.back().label);
    case IN_GOAL:
        return "goal";
    default:
        return "line";
    }
}

// What a line's first word makes of it.
enum Statement {
    ST_OBJECT,
    ST_ATTRIBUTE,
    ST_PARENTS,
    ST_RULE,
    ST_CLAUSE,
    ST_GOAL,
    ST_SYNONYMS,
    ST_WORD,
    ST_OPTION,
    ST_OTHER
};

struct StatementWord {
    const char* word;
    Statement statement;
};

const StatementWord STATEMENT_WORDS[] = {
    {"if", ST_CLAUSE},       {"and", ST_CLAUSE},          {"or", ST_CLAUSE},
    {"then", ST_CLAUSE},     {"else", ST_CLAUSE},         {"rule", ST_RULE},
    {"object", ST_OBJECT},   {"attribute", ST_ATTRIBUTE}, {"goal", ST_GOAL},
    {"word", ST_WORD},       {"synonyms", ST_SYNONYMS},   {"option", ST_OPTION},
    {"parents", ST_PARENTS},
};

Statement statement_of(const KbsToken& first) {
    // A first word that is not in the table gives ST_OTHER. That is no error yet, since it may be
    // a property inside an attribute.
    for (const StatementWord& w : STATEMENT_WORDS)
        if (kbs_is(first, w.word)) return w.statement;
    return ST_OTHER;
}

// A line that another record's line cannot be (so it ends an attribute's).
bool starts_record(Statement s) {
    return s != ST_OTHER && s != ST_CLAUSE && s != ST_PARENTS;
}

// Needs at least one token. It classifies the line by its first word, counts it and gives it the
// waiting comments if it continues a record, and only then reads it, so a continuing line that
// turns out wrong has still been counted.
void read_line(Reader& r, std::vector<KbsToken>& tokens) {
    Cursor c{r, tokens, 0, "line", -1};
    Statement statement = statement_of(tokens[0]);
    // "parents" names a property only inside an object.
    if (statement == ST_PARENTS && r.context != IN_OBJECT) statement = ST_OTHER;
    c.i = 1;
    // A line that belongs to the record being read counts as its next line.
    const bool inside = statement == ST_CLAUSE ? r.context == IN_RULE
                        : statement == ST_PARENTS
                            ? true
                            : r.context == IN_ATTRIBUTE && !starts_record(statement);
    if (inside) {
        // The count goes up before the comments are kept. The first line of the body is therefore
        // 1, and 0 remains free for comments before the heading. The pointer cannot be null here,
        // as a continuing line has an open object, attribute or rule.
        uint32_t* lines = body_line(r);
        ++*lines;
        keep_comments(r, body_comments(r), *lines);
    }
    switch (statement) {
    case ST_OBJECT:
        read_object(r, c);
        return;
    case ST_ATTRIBUTE:
        if (r.context != IN_OBJECT && r.context != IN_ATTRIBUTE) {
            c.i = 0;
            c.construct = "attribute";
            c.fail("object NAME before its attributes");
            return;
        }
        // If the attribute's line is wrong, the context stays at the object. The property lines
        // below it then cannot be added to the attribute before it.
        r.context = IN_OBJECT;
        read_attribute(r, c);
        return;
    case ST_PARENTS:
        read_parents(r, c);
        return;
    case ST_RULE:
        read_rule(r, c);
        return;
    case ST_CLAUSE:
        if (r.context != IN_RULE) {
            c.i = 0;
            c.construct = "clause";
            c.fail("rule NUMBER before its clauses");
            return;
        }
        read_clause(r, c);
        return;
    case ST_GOAL:
        read_goal(r, c);
        return;
    case ST_SYNONYMS:
    case ST_WORD:
        read_words(r, c, statement == ST_SYNONYMS);
        return;
    case ST_OPTION:
        read_option(r, c);
        return;
    case ST_OTHER:
        break;
    }
    // The phrase of a property includes the line's first word, which was skipped above for the
    // statements, so the cursor returns to it.
    c.i = 0;
    if (r.context == IN_ATTRIBUTE) {
        c.construct = "attribute \"" + r.objects.back().attributes.back().name.text + "\"";
        read_property(r, c);
    } else {
        c.fail("a statement: object, attribute, rule, IF, THEN, ELSE, goal, synonyms, word "
               "or option");
    }
}

// Building the records.

// An object's attribute by its name as the file writes it (the first of
// that name in the object's list), or its unnamed attribute.
struct WrittenAttribute {
    // The name is a view into the text of a declaration, so the declarations must stay alive and
    // unmoved for as long as the table is used. The flag keeps the unnamed attribute apart from
    // one whose name is empty.
    struct Key {
        size_t object;
        std::string_view name;
        bool named;
        bool operator==(const Key& o) const {
            return object == o.object && named == o.named && name == o.name;
        }
    };
    Key names;
    const struct Built* built; // null: empty
    Key key() const { return names; }
    bool empty() const { return !built; }
    static size_t hash(const Key& k) {
        // The object's index and the flag go into the start value, so that the same name in
        // different objects begins from different values: object 3 adds 7 for a named attribute
        // and 6 for its unnamed one.
        uint64_t h = 0xCBF29CE484222325ull ^ (k.object * 2 + k.named);
        for (const char c : k.name)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        return static_cast<size_t>(probe_mix(h));
    }
};

// An attribute under construction, next to what the builder needs to find it again. A null name
// marks the unnamed attribute. For a copy made by inheritance the name, text and key are those of
// the parent's attribute.
struct Built {
    Attribute* record;
    const Attribute* origin; // the attribute it inherits from, or null
    Word* name;
    const std::string* text; // its name as the file writes it
    std::string key;         // the name's key; "" for the unnamed attribute
    AttributeOrigin how;
};

// The second step, in a fixed order: the words with lines of their own, the objects with their
// attributes, the index of those, and then what refers to attributes. Links go into the load and
// are joined by kb_resolve at the end. The maps keep pointers and indexes into the reader's
// vectors, which must not change meanwhile.
struct Builder {
    Reader& r;
    const Lines& lines;
    KbLoad load;
    std::unordered_map<std::string, Word*> words;
    std::unordered_map<std::string, size_t> object_index;
    std::vector<Object*> object_records;
    std::vector<std::vector<Built>> built; // each object's attributes, in order
    // Once they are all made: objects may hold thousands of attributes.
    ProbeTable<WrittenAttribute> attributes_as_written;
    bool too_many = false;

    void error(const At& at, const std::string& construct, const std::string& found,
               const std::string& expected) {
        r.error(at.line, at.column, construct, found, expected, lines.line(at.line));
    }

    // Objects by their names as written, for the many targets that repeat.
    std::unordered_map<std::string, size_t> objects_as_written;

    // Gives the one Word for a text. Texts with the same key share it, and the spelling met first
    // is the one kept. Numbers run from 1 in the order of first use, so the order in which the
    // builder's steps call this decides the word numbers. Null means no word was made, and callers
    // must expect it.
    Word* intern(const std::string& text, const At& at) {
        const std::string key = name_key(text.c_str());
        auto found = words.find(key);
        if (found != words.end()) return found->second;
        if (load.words.size() >= RECORD_NUMBER_MAX) {
            // Once the bound is reached, every further new text would fail in the same way. The
            // flag lets the first one report it and keeps the rest from filling the error list.
            if (!too_many) error(at, "text", "more words than a knowledge base holds", "fewer");
            too_many = true;
            return nullptr;
        }
        Word* w = pool_record<Word>(POOL_WORDS);
        if (!w) return nullptr;
        *w = Word{};
        if (!word_read_text(w, text)) {
            error(at, "text", "a text that holds the file's field separator",
                  "a text without that line break");
            return nullptr;
        }
        w->number = WordNumber(load.words.size() + 1);
        load.words.push_back(w);
        words.emplace(key, w);
        return w;
    }

    // Searches one object's list from the front, so the first attribute of a name wins. It works
    // while the lists are still being built, when the table of written names does not exist yet.
    const Built* find_attribute(size_t object, const std::string& key, bool named) const {
        for (const Built& b : built[object])
            if (named ? b.name && b.key == key : !b.name) return &b;
        return nullptr;
    }

    // The attribute a target names; null (and the error) when none.
    const Built* target(const TargetAt& t, const std::string& construct) {
        // Tries the exact spelling first, which needs no key to be made. A miss proves nothing, as
        // the name may be spelled in another way that has the same key, so the slower search
        // decides and reports the error.
        auto o = objects_as_written.find(t.object.text);
        if (o != objects_as_written.end())
            if (const WrittenAttribute* a = attributes_as_written.find(
                    {o->second, t.named ? std::string_view(t.attribute.text) : std::string_view(),
                     t.named}))
                return a->built;
        return target_by_key(t, construct);
    }

    // Stores pointers to the elements of the lists, so it may run only when objects() has finished
    // and no list will grow any more. The count is taken first to reserve room for one entry an
    // attribute.
    void index_attributes() {
        size_t count = 0;
        for (const std::vector<Built>& list : built)
            count += list.size();
        attributes_as_written.reserve(count);
        bool fresh;
        for (size_t o = 0; o < built.size(); ++o)
            for (const Built& b : built[o]) {
                if (b.text) attributes_as_written.emplace({{o, *b.text, true}, &b}, &fresh);
                if (!b.name) attributes_as_written.emplace({{o, {}, false}, &b}, &fresh);
            }
    }

    const Built* target_by_key(const TargetAt& t, const std::string& construct) {
        // Compares by key, and so finds names written differently from their declaration. An
        // unknown object is reported at the object's column, an unknown attribute at its own, or
        // at the object when no attribute was named.
        auto o = object_index.find(name_key(t.object.text.c_str()));
        if (o == object_index.end()) {
            error(t.object.at, construct, "\"" + t.object.text + "\"", "the name of an object");
            return nullptr;
        }
        const Built* b = find_attribute(o->second, name_key(t.attribute.text.c_str()), t.named);
        if (!b)
            error(t.named ? t.attribute.at : t.object.at, construct,
                  t.named ? "\"" + t.attribute.text + "\"" : "no attribute name",
                  "an attribute of object \"" + t.object.text + "\"");
        return b;
    }

    // The items as a stored expression, its marks balanced as a .kb's are.
    List* expression(const std::vector<KbsExprItem>& items, uint32_t line,
                     const std::string& construct, bool* ok) {
        // The stack holds the groups still open. A closing mark is stored only if it matches the
        // innermost one, others are dropped, and what is open at the end is closed from the inside
        // out. Open 705, open 706, close 705 is stored as open 705, open 706, close 706, close
        // 705.
        List* list = list_create();
        std::vector<uint16_t> open;
        for (const KbsExprItem& item : items) {
            if (item.group) {
                if (!item.closer) {
                    open.push_back(item.group);
                    expression_append_mark(list, item.group, false);
                } else if (!open.empty() && open.back() == item.group) {
                    open.pop_back();
                    expression_append_mark(list, item.group, true);
                }
                continue;
            }
            RecordLink target = 0;
            if (item.kind == TERM_ATTRIBUTE) {
                TargetAt t{{item.object, {line, item.column}},
                           {item.attribute, {line, item.column}},
                           item.named};
                const Built* b = this->target(t, construct);
                // An unknown name leaves its term out and the loop goes on, so that one pass finds
                // every unknown name in the expression. The incomplete list does no harm: the
                // recorded error has the whole load thrown away.
                if (!b) {
                    *ok = false;
                    continue;
                }
                target = link_to(b->record);
            } else if (item.kind != TERM_OPERATOR) {
                Word* w = intern(item.text, {line, item.column});
                if (!w) {
                    *ok = false;
                    continue;
                }
                target = link_to(w);
            }
            append_held_term(list, item.kind, target, item.arg_count, item.operator_code);
        }
        while (!open.empty()) {
            expression_append_mark(list, open.back(), true);
            open.pop_back();
        }
        return list;
    }

    bool objects();
    void attributes_of(size_t index, std::vector<uint8_t>* state);
    void object_attributes(size_t index);
    void rules();
    void goals();
    void synonyms();
    void value_orders();
    void comments();
};

// Objects, their parents, and their attributes with the copies left out.
bool Builder::objects() {
    // The object's index in the declarations is also its index in object_records and built. An
    // object whose name is taken is therefore reported but still gets a record, as skipping it
    // would shift all that follow.
    for (size_t i = 0; i < r.objects.size(); ++i) {
        ObjDecl& d = r.objects[i];
        const std::string key = name_key(d.name.text.c_str());
        // Emplace keeps the entry that is there, so a repeated name goes on meaning the first
        // object, and the message can tell that one's line.
        auto [at, fresh] = object_index.emplace(key, i);
        objects_as_written.emplace(d.name.text, i);
        if (!fresh) {
            const ObjDecl& first = r.objects[at->second];
            error(d.name.at, "object",
                  "\"" + d.name.text + "\", the name of the object of line " +
                      std::to_string(first.name.at.line),
                  "a name no other object has");
        }
        Object* o = pool_record<Object>(POOL_OBJECTS);
        if (!o) return false;
        *o = Object{};
        o->number = ObjectNumber(i + 1);
        load.objects.push_back(o);
        load.object_names.push_back(link_to(intern(d.name.text, d.name.at)));
        object_records.push_back(o);
    }
    if (r.objects.size() > RECORD_NUMBER_MAX) {
        // The index of the bound is the first object too many, since counting starts at 0; its
        // place is where the error points.
        error(r.objects[RECORD_NUMBER_MAX].name.at, "object",
              "more objects than a knowledge base holds", "fewer");
        return false;
    }
    built.assign(r.objects.size(), {});
    std::vector<uint8_t> state(r.objects.size(), 0);
    for (size_t i = 0; i < r.objects.size(); ++i)
        attributes_of(i, &state);
    // The parents that stay, each once.
    for (size_t i = 0; i < r.objects.size(); ++i) {
        std::vector<size_t> seen;
        for (const NameAt& p : r.objects[i].parents) {
            // An empty text is a link that attributes_of refused. All others were found there, so
            // the lookup that follows can be used without a test. Two spellings with the same key
            // lead to one index and are held once.
            if (p.text.empty()) continue;
            const size_t parent = object_index.find(name_key(p.text.c_str()))->second;
            if (std::find(seen.begin(), seen.end(), parent) != seen.end()) continue;
            seen.push_back(parent);
            hold_member(&object_records[i]->parents, TAG_PARENTS, link_to(object_records[parent]));
        }
    }
    // Numbers in the order of the file, each object's attributes together.
    AttributeNumber number = 0;
    // The attributes were made parents first, which need not be the file's order, so numbers can
    // be given only now. If the first object has two attributes they are 1 and 2, and the second
    // object starts at 3, even when it is the parent and was built before.
    for (size_t i = 0; i < built.size(); ++i)
        for (Built& b : built[i]) {
            if (load.attributes.size() >= RECORD_NUMBER_MAX) {
                error(r.objects[i].name.at, "object", "more attributes than a knowledge base holds",
                      "fewer");
                return false;
            }
            b.record->number = ++number;
            load.attributes.push_back(b.record);
            hold_in_node(list_append(list_ensure(&object_records[i]->attributes_of), NODE_REF,
                                     TAG_ATTRIBUTE, b.record),
                         link_to(b.name));
        }
    // A separate pass, because an origin may belong to an object further down the file and has its
    // number only when the loop above is through.
    for (std::vector<Built>& list : built)
        for (Built& b : list)
            hold_link(&load, &b.record->inherited_from, link_to(b.origin));
    return true;
}

// Parents first: an object's copies come from its parents' full lists. A
// parent link that would close a loop is an error and is left out.
void Builder::attributes_of(size_t index, std::vector<uint8_t>* state) {
    // A depth-first walk with its own stack, so a long chain of ancestors does not deepen the call
    // stack. Each entry is an object and the index of the parent to look at next. ON_PATH marks
    // objects whose parents are still being worked on, DONE those whose attribute list is
    // complete.
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    std::vector<std::pair<size_t, size_t>> path{{index, 0}};
    if ((*state)[index] != UNSEEN) return;
    (*state)[index] = ON_PATH;
    while (!path.empty()) {
        // Both names refer into the last element of the path, and a push may move it. That is why
        // the index is raised before the push, and why the loop continues right after it without
        // using either again.
        auto& [o, next] = path.back();
        ObjDecl& d = r.objects[o];
        if (next < d.parents.size()) {
            NameAt& p = d.parents[next++];
            auto found = object_index.find(name_key(p.text.c_str()));
            const std::string construct = "parents of object \"" + d.name.text + "\"";
            if (found == object_index.end()) {
                error(p.at, construct, "\"" + p.text + "\"", "the name of an object");
                p.text.clear();
                continue;
            }
            const size_t parent = found->second;
            // A parent that is still on the path leads back to this object. With a under b and b
            // under a, the walk goes from a to b, finds a on the path and refuses the link written
            // at b. An object naming itself is caught in the same way.
            if ((*state)[parent] == ON_PATH) {
                error(p.at, construct,
                      "\"" + p.text + "\", which inherits from \"" + d.name.text + "\"",
                      "an object that is not among its own descendants");
                p.text.clear();
                continue;
            }
            if ((*state)[parent] == UNSEEN) {
                (*state)[parent] = ON_PATH;
                path.push_back({parent, 0});
            }
            continue;
        }
        // Every parent that was kept is DONE by now, so the lists that the copies are taken from
        // will not change.
        object_attributes(o);
        (*state)[o] = DONE;
        path.pop_back();
    }
}

// Climbs the parent links from the object, so any ancestor counts and not just a direct parent.
// The seen marks keep an ancestor reached by two ways from being walked twice. Refused links have
// an empty text and are passed over.
bool is_ancestor_of(const Reader& r, const std::unordered_map<std::string, size_t>& index,
                    size_t ancestor, size_t object) {
    std::vector<size_t> todo{object};
    std::vector<bool> seen(r.objects.size(), false);
    while (!todo.empty()) {
        const size_t o = todo.back();
        todo.pop_back();
        for (const NameAt& p : r.objects[o].parents) {
            if (p.text.empty()) continue;
            auto f = index.find(name_key(p.text.c_str()));
            if (f == index.end() || seen[f->second]) continue;
            if (f->second == ancestor) return true;
            seen[f->second] = true;
            todo.push_back(f->second);
        }
    }
    return false;
}

// The record has no number yet: objects() gives it one when all attributes are made. Null means
// the pool gave no record, and the caller then stops.
Attribute* new_attribute(Object* owner) {
    Attribute* a = pool_record<Attribute>(POOL_ATTRIBUTES);
    if (!a) return nullptr;
    *a = Attribute{};
    a->owner = owner;
    return a;
}

// Makes the attributes that were written, in their order, and then the inherited ones that were
// left out. Later code counts on the written ones standing first, so that index k in the
// declaration is index k in the list. Formulas are not made here, as they may name attributes of
// objects not built yet.
void Builder::object_attributes(size_t index) {
    ObjDecl& d = r.objects[index];
    Object* o = object_records[index];
    std::vector<Built>& list = built[index];
    for (AttrDecl& ad : d.attributes) {
        Attribute* a = new_attribute(o);
        if (!a) return;
        const std::string construct =
            "attribute \"" + ad.name.text + "\" of object \"" + d.name.text + "\"";
        Built b{a,
                nullptr,
                ad.named ? intern(ad.name.text, ad.name.at) : nullptr,
                ad.named ? &ad.name.text : nullptr,
                ad.named ? name_key(ad.name.text.c_str()) : std::string(),
                ad.origin};
        if (ad.origin == ORIGIN_INHERITED) {
            auto f = object_index.find(name_key(ad.from.text.c_str()));
            // The ancestor test comes before the search for the attribute. Ancestors are built
            // first, so the list searched next is complete; an unrelated object's list might still
            // be empty.
            if (f == object_index.end() || !is_ancestor_of(r, object_index, f->second, index)) {
                error(ad.from.at, construct, "\"" + ad.from.text + "\"",
                      "the name of an object that \"" + d.name.text + "\" inherits from");
            } else if (const Built* origin = find_attribute(f->second, b.key, ad.named)) {
                b.origin = origin->record;
            } else {
                error(ad.from.at, construct, "\"" + ad.from.text + "\"",
                      "an object with an attribute of that name");
            }
        }
        // The flags are the low eight bits. With set 101 and bits 001 in binary, bit 0 is set to
        // yes and bit 2 to no, while bit 1 was not written and is left alone.
        for (int k = 0; k < 8; ++k) {
            const uint16_t bit = uint16_t(1u << k);
            if (ad.set & bit) property_set_flag(a, bit, true, (ad.bits & bit) != 0);
        }
        const uint16_t combining_bits[3] = {PROP_COMBINING_A, PROP_COMBINING_B, PROP_COMBINING_C};
        for (int k = 0; k < 3; ++k)
            if (ad.set & combining_bits[k])
                property_set_combining(a, combining_bits[k], true, ad.combining[k]);
        for (uint16_t bit : {PROP_INFO_TEXT, PROP_QUESTION_TEXT}) {
            if (!(ad.set & bit)) continue;
            a->property_set |= bit;
            const std::string& text = bit == PROP_INFO_TEXT ? ad.info : ad.question;
            // The bit in property_set is already on, so a text written as empty counts as written.
            // There is just no word to hold for it.
            if (text.empty()) continue;
            Word* w = intern(text, ad.name.at);
            AttributeExtras* x = attribute_extras(a);
            hold_link(&load, bit == PROP_INFO_TEXT ? &x->info_text : &x->question_text, link_to(w));
        }
        for (const ValueDecl& vd : ad.values) {
            Value* v = pool_record<Value>(POOL_VALUES);
            if (!v) return;
            v->relation = vd.relation;
            v->certainty = vd.certainty;
            v->word = nullptr;
            hold_in_node(list_append(list_ensure(&a->values), NODE_REF, TAG_VALUE, v),
                         link_to(intern(vd.word, ad.name.at)));
        }
        list.push_back(std::move(b));
    }
    // The copies the text leaves out, as propagation makes them: for each
    // parent's attribute without a copy here, the last attribute of this
    // object with its name and no origin becomes its copy (one written
    // "local" stays local), else a new copy follows the ones written.
    for (const NameAt& p : d.parents) {
        if (p.text.empty()) continue;
        const size_t parent = object_index.find(name_key(p.text.c_str()))->second;
        // Copies are matched by origin, not by name. Say the object writes its own "rate" and two
        // parents each have one: the first parent's becomes the origin of the written attribute,
        // which then has an origin and no longer qualifies, so the second parent's gets a new
        // copy.
        for (const Built& pa : built[parent]) {
            bool copied = false;
            Built* same_name = nullptr;
            for (Built& b : list) {
                if (b.origin == pa.record) copied = true;
                if (!b.origin && b.how == ORIGIN_OWN && b.name && pa.name && b.key == pa.key)
                    same_name = &b;
            }
            if (copied) continue;
            if (same_name) {
                same_name->origin = pa.record;
                continue;
            }
            Attribute* a = new_attribute(o);
            if (!a) return;
            // The copy takes over the parent's written name and key, which lets a target name it
            // on this object though the text never declared it there. The parent's list is another
            // vector than this one, loops having been cut, so adding here does not move the
            // attribute being copied.
            list.push_back({a, pa.record, pa.name, pa.text, pa.key, ORIGIN_INHERITED});
        }
    }
}

// The record's number is its place in the file, and the label is the number the author wrote; the
// two need not agree. The comments are stored by the former.
void Builder::rules() {
    for (size_t i = 0; i < r.rules.size(); ++i) {
        RuleDecl& d = r.rules[i];
        Rule* rule = pool_record<Rule>(POOL_RULES);
        if (!rule) return;
        *rule = Rule{};
        rule->number = RuleNumber(i + 1);
        rule->active = d.active;
        rule->priority = d.priority;
        rule->label = d.label;
        const std::string construct = "rule " + std::to_string(d.label);
        if (d.named) hold_link(&load, &rule->rule_name, link_to(intern(d.name, {})));
        for (size_t k = d.first_clause; k < d.first_clause + d.clauses; ++k) {
            const ClauseDecl& cd = r.clauses[k];
            const Built* b = target(cd.target, construct);
            // The target has reported its error, and only this clause is left out. The loop goes
            // on to find the errors in the rest of the rule.
            if (!b) continue;
            bool ok = true;
            List* value;
            if (cd.one_word) {
                // The single word becomes a literal term, so clauses of both forms end as an
                // expression list. If no word could be made, the list stays empty.
                value = list_create();
                if (Word* w = intern(cd.word, cd.target.object.at))
                    append_held_term(value, TERM_LITERAL, link_to(w), 0, -1);
            } else {
                value = expression(cd.value, cd.target.object.at.line, construct, &ok);
            }
            Clause* clause = pool_record<Clause>(POOL_CLAUSES);
            if (!clause) return;
            *clause = Clause{};
            clause->connective = cd.connective;
            clause->relation = cd.relation;
            clause->certainty = cd.certainty;
            clause->value_expression = value;
            hold_in_node(
                list_append(list_ensure(rule_clause_slot(rule, cd.list)), NODE_REF,
                            uint16_t(cd.list == CLAUSES_PREMISES        ? TAG_PREMISE
                                     : cd.list == CLAUSES_CONCLUSIONS   ? TAG_CONCLUSION
                                     : cd.list == CLAUSES_CONCLUSIONS_B ? TAG_CONCLUSION_B
                                                                        : TAG_CONCLUSION_C),
                            clause),
                link_to(b->record));
        }
        load.rules.push_back(rule);
    }
    // The count is checked after the loop, and the error alone is enough to have the load
    // discarded. It has no place, so it is sorted before the errors that have one.
    if (r.rules.size() > RECORD_NUMBER_MAX)
        error({}, "rule", "more rules than a knowledge base holds", "fewer");
}

void Builder::goals() {
    for (size_t i = 0; i < r.goals.size(); ++i) {
        const GoalDecl& d = r.goals[i];
        const Built* b = target(d.target, "goal");
        Goal* g = pool_record<Goal>(POOL_GOALS);
        if (!g) return;
        *g = Goal{};
        g->number = GoalNumber(load.goals.size() + 1);
        g->priority = d.priority;
        g->goal_setting_a = d.listed;
        g->goal_setting_b = d.every_instance;
        // A goal whose target is unknown is still made, with 0 for its link, and the numbers of
        // the goals after it stay in step with the declarations. It does not outlive the load, as
        // the error is recorded.
        hold_link(&load, &g->goal_attribute, b ? link_to(b->record) : 0, true);
        load.goals.push_back(g);
    }
}

// Ties each later word of a group to its first one: "a, b, c" gives the pairs a-b and a-c. A word
// that has the same key as the first is the same record and gives no pair. The second loop creates
// words that perhaps nothing else in the text uses.
void Builder::synonyms() {
    for (const GroupDecl& g : r.groups) {
        Word* first = intern(g.words[0].text, g.words[0].at);
        for (size_t k = 1; k < g.words.size(); ++k) {
            Word* other = intern(g.words[k].text, g.words[k].at);
            if (first && other && other != first) load.synonyms.emplace_back(first, link_to(other));
        }
    }
    for (const GroupDecl& g : r.lone_words)
        intern(g.words[0].text, g.words[0].at);
}

// Needs the attributes to exist, but runs before the rules and goals. The words were made by
// synonyms(), so this finds them again and gives them no new number. The users are held in the
// order the line lists them.
void Builder::value_orders() {
    for (const GroupDecl& g : r.lone_words) {
        if (g.value_of.empty()) continue;
        Word* w = intern(g.words[0].text, g.words[0].at);
        if (!w) continue;
        for (const TargetAt& t : g.value_of)
            if (const Built* b = target(t, "word \"" + g.words[0].text + "\""))
                hold_member(&w->value_users, TAG_VALUE_USERS, link_to(b->record));
    }
}

void store(const std::vector<Comment>& comments, uint16_t kind, uint32_t number) {
    for (const Comment& c : comments) {
        // The line was kept with its indentation. Only the part from the "#" is stored.
        const size_t hash = c.text.find('#');
        comment_add(kind, number, c.line, c.text.substr(hash == std::string::npos ? 0 : hash));
    }
}

// Runs after kb_resolve, since the words are looked up by name in the finished knowledge base. A
// synonym group's comments go under the number of its first word, an option's under its tag, and
// those after the last statement under 0.
void Builder::comments() {
    for (const GroupDecl& g : r.groups)
        if (Word* w = word_find_by_name(g.words[0].text)) store(g.comments, TAG_SYNONYM, w->number);
    for (const GroupDecl& g : r.lone_words)
        if (Word* w = word_find_by_name(g.words[0].text)) store(g.comments, TAG_WORD, w->number);
    for (size_t i = 0; i < r.objects.size(); ++i) {
        store(r.objects[i].comments, TAG_OBJECT, object_records[i]->number);
        // Written attributes come first in each object's list, in order.
        for (size_t k = 0; k < r.objects[i].attributes.size(); ++k)
            store(r.objects[i].attributes[k].comments, TAG_ATTRIBUTE, built[i][k].record->number);
    }
    for (size_t i = 0; i < r.rules.size(); ++i)
        store(r.rules[i].comments, TAG_RULE, uint32_t(i + 1));
    for (size_t i = 0; i < r.goals.size(); ++i)
        store(r.goals[i].comments, TAG_GOAL, uint32_t(i + 1));
    for (const OptionDecl& o : r.options)
        store(o.comments, KBS_COMMENT_OPTION, o.tag);
    store(r.end_comments, KBS_COMMENT_END, 0);
}

} // namespace

// Only A to Z are lowered before the comparison, so "LOANS.KBS" is accepted. The suffix by itself,
// four characters long, counts as well.
bool kb_path_is_text(const std::string& path) {
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char& ch : suffix)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return suffix == ".kbs";
}

bool kbs_load_bytes(std::string_view text, KbsDiagnostics* diagnostics) {
    // The caller may pass null when it wants only the result. The errors are collected all the
    // same, because they decide whether the load succeeded.
    KbsDiagnostics scratch;
    KbsDiagnostics* d = diagnostics ? diagnostics : &scratch;
    d->errors.clear();
    d->more = false;
    // The values stand in the order of the members, so a member added to Reader needs its place
    // here too.
    Reader r{d, {}, 0, {}, {}, {}, {}, {}, {}, {}, {}, {}, IN_NOTHING, 0};
    Lines lines{text, {}};
    // A byte-order mark before the first line is no part of it.
    size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    std::vector<KbsToken> tokens;
    // A clause a line at most: its room is made once.
    r.clauses.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        if (end > at && text[end - 1] == '\r') --end;
        // Recorded for every line, blank ones and comments included, so that the index stays one
        // below the line number. Lines::line depends on it.
        lines.starts.push_back(at);
        r.line = text.substr(at, end - at);
        ++r.line_number;
        at = next;
        const size_t first = r.line.find_first_not_of(" \t");
        // A blank line changes nothing: the record above stays open, and waiting comments still go
        // to the next statement.
        if (first == std::string_view::npos) continue;
        if (r.line[first] == '#') {
            r.pending.emplace_back(r.line);
            continue;
        }
        // Tested only when a further statement is found. Twenty errors with nothing but blank
        // lines and comments after them do not claim that there are more.
        if (r.full()) {
            d->more = true;
            break;
        }
        KbsLexError e;
        if (!kbs_tokenize(r.line, &tokens, &e)) {
            // The line gives no tokens, so it is named after the record that is open. Reading goes
            // on with the next line and the context as it was.
            r.fail(e.column, context_name(r), e.found, e.expected);
            continue;
        }
        read_line(r, tokens);
    }
    r.end_comments.reserve(r.pending.size());
    // Comments still waiting when the reading ends stand before no statement, and are kept as the
    // file's closing ones.
    for (std::string& c : r.pending)
        r.end_comments.push_back({0, std::move(c)});
    r.pending.clear();
    // The records are made even after errors, for the errors only they find
    // (a name that names nothing), up to the bound.
    kb.propagation_enabled = false;
    Builder b{r, lines, {}, {}, {}, {}, {}, {}, false, {}};
    // Words that a line of their own names come first, in its order.
    // Room for the words at once rather than as they come.
    b.words.reserve(r.clauses.size() / 2 + r.objects.size() * 4 + 64);
    b.synonyms();
    // False when an object got no record or a bound was passed. The lists may then be incomplete,
    // so nothing that looks up attributes may run.
    const bool built = b.objects();
    if (built) b.index_attributes();
    if (built) {
        b.value_orders();
        b.rules();
        b.goals();
        // Formulas and follow-ups wait until all attributes exist, as they may name any of them.
        // They also come after the rules and goals, so a word first used in a formula gets a
        // higher number than the words of those. Only written attributes are visited, which stand
        // first in each list.
        for (size_t i = 0; i < r.objects.size(); ++i)
            for (size_t k = 0; k < r.objects[i].attributes.size(); ++k) {
                const AttrDecl& ad = r.objects[i].attributes[k];
                Attribute* a = b.built[i][k].record;
                const std::string construct = "attribute \"" + ad.name.text + "\" of object \"" +
                                              r.objects[i].name.text + "\"";
                bool ok = true;
                if (ad.set & PROP_FORMULA)
                    attribute_extras(a)->expression_a =
                        b.expression(ad.formula, ad.formula_at.line, construct, &ok);
                if (ad.set & PROP_FOLLOW_UP)
                    attribute_extras(a)->expression_b =
                        b.expression(ad.follow_up, ad.follow_up_at.line, construct, &ok);
                a->property_set |= ad.set & (PROP_FORMULA | PROP_FOLLOW_UP);
            }
    }
    // Errors of both steps, in the order of the file.
    std::stable_sort(d->errors.begin(), d->errors.end(), [](const KbsError& a, const KbsError& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // Both tests are needed: a record that the pool did not give ends the building without an
    // error being recorded.
    if (!built || !d->errors.empty()) {
        // What was made goes with the pools: the knowledge base is the
        // empty one again.
        kb_discard();
        return false;
    }
    // The comments need the finished knowledge base and so come second. The modified flag is
    // cleared last, so that what was just loaded counts as unchanged.
    kb_resolve(&b.load);
    b.comments();
    kb.kb_modified = false;
    return true;
}

std::string kbs_errors_text(const std::string& file, const KbsDiagnostics& d) {
    std::string out;
    for (const KbsError& e : d.errors) {
        out += file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
               e.construct + ": found " + e.found + ", expected " + e.expected + "\n";
        if (e.line) {
            out += "    " + e.source_line + "\n    ";
            // The caret stands under the column, tabs kept so that it lines up.
            uint32_t column = 1;
            for (size_t i = 0; i < e.source_line.size() && column < e.column; ++i) {
                const unsigned char ch = static_cast<unsigned char>(e.source_line[i]);
                // Bytes of the form 10xxxxxx continue a UTF-8 character and take no space, since
                // columns count characters. For column 4 the loop writes three blanks, however
                // many bytes the three characters have, and the caret lands under the fourth.
                if ((ch & 0xC0) == 0x80) continue;
                out += ch == '\t' ? '\t' : ' ';
                ++column;
            }
            out += "^\n";
        }
    }
    if (d.more)
        out += file + ": more errors follow; only the first " + std::to_string(KBS_ERRORS_MAX) +
               " are shown\n";
    return out;
}

bool kbs_read_file(const std::string& path, std::string* text, int* error) {
    *error = 0;
    text->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = errno;
        return false;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text->append(buffer, n);
    // fread gives 0 both at the end of the file and on a failure, and ferror tells them apart.
    // errno is saved before fclose, which may change it. After a failure the text can hold the
    // part that was read.
    const bool ok = !std::ferror(f);
    if (!ok) *error = errno;
    std::fclose(f);
    return ok;
}

bool kbs_load(const std::string& path) {
    std::string text;
    int error;
    // A file that cannot be read returns without a dialog and leaves the message to the caller.
    // Errors in the text are shown here, and the result is false in both cases.
    if (!kbs_read_file(path, &text, &error)) return false;
    KbsDiagnostics d;
    if (kbs_load_bytes(text, &d)) return true;
    dialog_warning_text(Msg::kb_has_errors,
                        msg(Msg::kb_has_errors) + "\n" + kbs_errors_text(path, d));
    return false;
}
