#!/usr/bin/env python3
"""Drives a Wyndrell consultation through its JSON dialogue (--dialog json).

Standard library only. As a module:

    from wyndrell_dialog import Consultation
    with Consultation(["samples/identify.kb", "--goals"]) as c:
        for event in c.events():
            if event["type"] == "question":
                c.answer(event["id"], value="hair")

As a program, it puts the questions on the terminal and sends the answers
typed ("[RELATION] VALUE [@ CERTAINTY]", "?" for unknown, "why", "info",
"how OBJECT|ATTRIBUTE", "cancel"), or takes them from a JSON file that maps
"OBJECT|ATTRIBUTE" to an answer object:

    python3 clients/wyndrell_dialog.py [--wyndrell PROGRAM] [--answers FILE]
        [--transcript FILE] KB [ACTION ...]

One process serves one session: it stays alive while it waits for an
answer, so a server can keep it between the requests of its user.
"""
import argparse
import json
import subprocess
import sys

RELATIONS = ["is not", ">=", "<=", "<>", "is", "=", ">", "<"]


class Consultation:
    """A running consultation: its events, and the answers sent to it."""

    def __init__(self, arguments, program="wyndrell", transcript=None):
        self.transcript = transcript  # a list of ("<"|">", line), or None
        self.process = subprocess.Popen(
            [program, "--batch", "--dialog", "json", *arguments],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            encoding="utf-8",
            bufsize=1,
        )

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def events(self):
        """The events, one dict each, until the process ends."""
        for line in self.process.stdout:
            if self.transcript is not None:
                self.transcript.append(("<", line.rstrip("\n")))
            yield json.loads(line)

    def send(self, line):
        """Sends one line as it stands (a dict is sent as JSON)."""
        if not isinstance(line, str):
            line = json.dumps(line, ensure_ascii=False)
        if self.transcript is not None:
            self.transcript.append((">", line))
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def answer(self, question_id, value=None, relation=None, certainty=None, rows=None,
               unknown=False, cancel=False, request=None, **more):
        """Answers the question: a value, rows, unknown, cancel or a request."""
        reply = {"id": question_id}
        if value is not None:
            reply["value"] = value
        if relation is not None:
            reply["relation"] = relation
        if certainty is not None:
            reply["certainty"] = certainty
        if rows is not None:
            reply["rows"] = rows
        if unknown:
            reply["unknown"] = True
        if cancel:
            reply["cancel"] = True
        if request is not None:
            reply["request"] = request
        reply.update(more)
        self.send(reply)

    def end_input(self):
        """Ends standard input: every later question is answered Unknown."""
        if not self.process.stdin.closed:
            self.process.stdin.close()

    def close(self):
        """Ends the input and waits; gives the exit status."""
        self.end_input()
        for _ in self.process.stdout:
            pass
        self.process.stdout.close()
        return self.process.wait()


def parse_typed(text):
    """The answer a user typed, as the reply's fields (without the id)."""
    text = text.strip()
    if text == "?":
        return {"unknown": True}
    if text in ("why", "info"):
        return {"request": text}
    if text == "cancel":
        return {"cancel": True}
    if text.startswith("how "):
        name = text[4:]
        obj, _, attribute = name.partition("|")
        return {"request": "how", "object": obj.strip(), "attribute": attribute.strip()}
    reply = {}
    for r in RELATIONS:
        if text.startswith(r + " "):
            reply["relation"] = r
            text = text[len(r) + 1 :].strip()
            break
    if "@" in text:
        text, _, certainty = text.rpartition("@")
        try:
            reply["certainty"] = float(certainty)
        except ValueError:
            reply["certainty"] = certainty.strip()
    reply["value"] = text.strip()
    return reply


def show(event, out):
    kind = event["type"]
    if kind == "question":
        print(f"[{event['id']}] {event['text']}", file=out)
        if event["choices"]:
            print("    choices: " + ", ".join(c["value"] for c in event["choices"]), file=out)
    elif kind == "error":
        print(f"    ! {event['text']}", file=out)
    elif kind == "why":
        print("\n".join("    " + line for line in event["lines"]), file=out)
    elif kind == "info":
        print(event["text"] or f"    (no information: {event['file'] or 'none'})", file=out)
    elif kind == "conclusion":
        print("  " + event["text"], file=out)
    elif kind == "goal_report":
        for goal in event["goals"]:
            values = "; ".join(
                f"{v['relation']} {v['value']} ({v['certainty']:.2f})" for v in goal["values"]
            )
            print(f"  {goal['object']} {goal['attribute']}: {values or 'unknown'}", file=out)
    elif kind == "explanation":
        stack = [(event["tree"], 0)]
        while stack:
            node, depth = stack.pop()
            print("    " + "  " * depth + node["text"], file=out)
            stack.extend((child, depth + 1) for child in reversed(node["children"]))
    elif kind == "message":
        print(f"  ({event['kind']} {event['number']}) {event['text']}", file=out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--wyndrell", default="wyndrell", help="the program to run")
    parser.add_argument("--answers", help='a JSON file: {"OBJECT|ATTRIBUTE": {"value": ...}}')
    parser.add_argument("--transcript", help="write the lines both ways to this file")
    parser.add_argument("kb")
    parser.add_argument("actions", nargs=argparse.REMAINDER)
    options = parser.parse_args(argv)
    answers = {}
    if options.answers:
        with open(options.answers, encoding="utf-8") as f:
            answers = json.load(f)
    transcript = [] if options.transcript else None
    status = 0
    with Consultation([options.kb, *options.actions], options.wyndrell, transcript) as c:
        for event in c.events():
            show(event, sys.stdout)
            if event["type"] == "end":
                status = event["status"]
            if event["type"] != "question":
                continue
            name = f"{event['object']}|{event['attribute']}"
            if options.answers:
                c.answer(event["id"], **answers.get(name, {"unknown": True}))
                continue
            try:
                typed = input("> ")
            except EOFError:
                c.end_input()
                continue
            c.answer(event["id"], **parse_typed(typed))
    if transcript is not None:
        with open(options.transcript, "w", encoding="utf-8") as f:
            for way, line in transcript:
                f.write(f"{way} {line}\n")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
