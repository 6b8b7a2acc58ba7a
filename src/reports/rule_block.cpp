/*
 * Writes a rule as a title line, its numbered premises and up to three groups of conclusions. Each
 * clause is rendered on a line of its own with its certainty behind it, and the inactive mark is
 * worked out once and passed along to each line.
 */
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
    s += msg(1022, number);
    return s;
}

// Numbers its clauses from 1 for each list. An empty list writes nothing, not even its heading,
// whereas the premises' heading is written even for a rule without premises.
void write_conclusions(ReportFile* out, const List* clauses, int heading, bool marked) {
    if (!list_first(clauses)) return;
    report_line(out, msg(heading), marked);
    int i = 0;
    for (const Clause* clause : items<const Clause>(clauses)) {
        std::string line = clause_start(++i);
        line += i == 1 ? "    " : "and";
        line += ' ';
        line += render_clause(clause);
        line += msg(1027, clause->certainty);
        report_line(out, line, marked);
    }
}

} // namespace

void write_rule_block(ReportFile* out, const Rule* rule) {
    if (!rule) return;
    const bool marked = rule->active == 0;
    std::string line = msg(1019, int(rule->label), int(rule->priority));
    line += rule_name(rule);
    if (marked) line += msg(1020);
    report_line(out, line, marked);
    report_line(out, msg(1021), marked);
    int i = 0;
    for (const Clause* clause : items<const Clause>(rule->premises)) {
        line = clause_start(++i);
        // The first premise has nothing before it to be joined to, so spaces stand in place of its
        // connective, whatever the clause stores there.
        if (i == 1) {
            line += "    ";
        } else {
            line += keyword_name(Connectives, clause->connective);
            if (clause->connective == CONNECTIVE_OR) line += ' ';
        }
        line += msg(1023);
        line += render_clause(clause);
        line += msg(1024, clause->certainty);
        report_line(out, line, marked);
    }
    write_conclusions(out, rule->conclusions, 1025, marked);
    write_conclusions(out, rule->conclusions_b, 1097, marked);
    write_conclusions(out, rule->conclusions_c, 1098, marked);
}
