#include "core/msg.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "reports/blocks.h"

namespace {

std::string clause_start(int number) {
    std::string s(5, ' ');
    s += msg(Msg::clause_number, number);
    return s;
}

void write_conclusions(ReportFile* out, const List* clauses, int heading, bool marked) {
    if (!list_first(clauses)) return;
    report_line(out, msg(heading), marked);
    int i = 0;
    for (const Clause* clause : items<const Clause>(clauses)) {
        std::string line = clause_start(++i);
        line += i == 1 ? "    " : "and";
        line += ' ';
        line += render_clause(clause);
        line += msg(Msg::conclusion_certainty, clause->certainty);
        report_line(out, line, marked);
    }
}

} // namespace

void write_rule_block(ReportFile* out, const Rule* rule) {
    if (!rule) return;
    const bool marked = rule->active == 0;
    std::string line = msg(Msg::rule_header, int(rule->label), int(rule->priority));
    line += rule_name(rule);
    if (marked) line += msg(Msg::rule_inactive);
    report_line(out, line, marked);
    report_line(out, msg(Msg::rule_if), marked);
    int i = 0;
    for (const Clause* clause : items<const Clause>(rule->premises)) {
        line = clause_start(++i);
        if (i == 1) {
            line += "    ";
        } else {
            line += keyword_name(Connectives, clause->connective);
            if (clause->connective == CONNECTIVE_OR) line += ' ';
        }
        line += msg(Msg::clause_gap);
        line += render_clause(clause);
        line += msg(Msg::premise_certainty_level, clause->certainty);
        report_line(out, line, marked);
    }
    write_conclusions(out, rule->conclusions, Msg::rule_then, marked);
    write_conclusions(out, rule->conclusions_b, Msg::rule_else, marked);
    write_conclusions(out, rule->conclusions_c, Msg::rule_if_unknown, marked);
}
