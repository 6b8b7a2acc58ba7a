#!/usr/bin/env python3
"""Checks JSON Lines events of Wyndrell against the schemas.

usage: validate_events.py SCHEMA_DIR [--each] FILE...

Every line must be a JSON object whose "type" names a schema of SCHEMA_DIR
(TYPE.schema.json) and that the schema accepts; a file's first event must be
"start" and its last "end" (unless --each: events gathered from many runs). Prints each fault and exits 1 when there is one;
prints the number of events of each type otherwise.
"""
import collections
import json
import pathlib
import sys

import jsonschema


def main(argv):
    schema_dir = pathlib.Path(argv[1])
    validators = {}
    for path in schema_dir.glob("*.schema.json"):
        schema = json.loads(path.read_text())
        jsonschema.Draft202012Validator.check_schema(schema)
        validators[path.name[: -len(".schema.json")]] = jsonschema.Draft202012Validator(schema)
    faults = []
    counts = collections.Counter()
    names = argv[2:]
    whole = "--each" not in names
    names = [n for n in names if n != "--each"]
    for name in names:
        lines = pathlib.Path(name).read_text(encoding="utf-8").splitlines()
        if not lines:
            faults.append(f"{name}: no events")
            continue
        for number, line in enumerate(lines, 1):
            where = f"{name}:{number}"
            try:
                event = json.loads(line)
            except json.JSONDecodeError as e:
                faults.append(f"{where}: not JSON: {e}")
                continue
            kind = event.get("type") if isinstance(event, dict) else None
            if kind not in validators:
                faults.append(f"{where}: no schema for type {kind!r}")
                continue
            for error in validators[kind].iter_errors(event):
                faults.append(f"{where}: {kind}: {error.message} at {list(error.absolute_path)}")
            if whole and number == 1 and kind != "start":
                faults.append(f"{where}: the first event is {kind}, not start")
            if whole and number == len(lines) and kind != "end":
                faults.append(f"{where}: the last event is {kind}, not end")
            counts[kind] += 1
    for fault in faults:
        print(fault)
    if not faults:
        print(" ".join(f"{k}={counts[k]}" for k in sorted(counts)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
