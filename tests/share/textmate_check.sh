#!/bin/sh
# The grammar is valid JSON whose rules compile, and on every line of every
# sample the first character that is not blank is taken by one of them.
root=$1
command -v node >/dev/null || exit 77
exec node - "$root" <<'JS'
const fs = require("fs");
const root = process.argv[2];
const grammar = JSON.parse(fs.readFileSync(root + "/share/textmate/kbs.tmLanguage.json", "utf8"));
if (grammar.scopeName !== "source.kbs") throw new Error("scope");
const rules = grammar.patterns.map((p) => {
  const source = p.match || p.begin;
  const flags = source.startsWith("(?i)") ? "gi" : "g";
  return { name: p.name, re: new RegExp(source.replace("(?i)", ""), flags) };
});
let failed = 0;
for (const f of fs.readdirSync(root + "/samples").filter((n) => n.endsWith(".kbs"))) {
  const lines = fs.readFileSync(root + "/samples/" + f, "utf8").split("\n");
  lines.forEach((line, i) => {
    const at = line.search(/\S/);
    if (at < 0) return;
    const taken = rules.some(({ re }) => {
      re.lastIndex = 0;
      let m;
      while ((m = re.exec(line)) !== null) {
        const start = m.index + (m[0].length - m[0].trimStart().length);
        if (start === at) return true;
        if (m[0].length === 0) re.lastIndex++;
      }
      return false;
    });
    if (!taken) {
      console.log(`${f}:${i + 1}: ${line}`);
      failed++;
    }
  });
}
process.exit(failed ? 1 : 0);
JS
