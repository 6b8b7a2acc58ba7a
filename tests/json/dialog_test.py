#!/usr/bin/env python3
"""The JSON dialogue end to end, through the client in clients/: a whole
consultation of the samples, the requests (Why?, How?, Info), cancel, end of
input, and a table of bad lines, each answered by an error event and the
question put again. Every event is checked against the schemas.

usage: dialog_test.py WYNDRELL SOURCE_DIR
"""
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import unittest

WYNDRELL = sys.argv[1] if len(sys.argv) > 1 else "wyndrell"
SOURCE = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ".")
sys.path.insert(0, str(SOURCE / "clients"))
from wyndrell_dialog import Consultation  # noqa: E402

SAMPLES = SOURCE / "samples"
RELATIONS = ["is not", ">=", "<=", "<>", "is", "=", ">", "<"]


def answers_of(path):
    """An answers file as the dialogue's answers: OBJECT|ATTRIBUTE -> rows."""
    answers = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, _, answer = line.partition(":")
        answer = answer.strip()
        if answer == "?":
            answers.setdefault(name.strip(), [])
            continue
        row = {}
        for r in RELATIONS:
            if answer.startswith(r + " "):
                row["relation"] = r
                answer = answer[len(r) + 1 :].strip()
                break
        if "@" in answer:
            answer, _, certainty = answer.rpartition("@")
            row["certainty"] = float(certainty)
        row["value"] = answer.strip()
        answers.setdefault(name.strip(), []).append(row)
    return answers


class Run:
    """A consultation whose every event is kept, for the schemas."""

    all_events = []

    def __init__(self, test, kb, *actions):
        self.test = test
        self.consultation = Consultation([str(SAMPLES / kb), *actions], WYNDRELL)
        self.stream = self.consultation.events()
        self.events = []

    def next(self, type_=None):
        event = next(self.stream)
        self.events.append(event)
        Run.all_events.append(event)
        if type_ is not None:
            self.test.assertEqual(event["type"], type_, event)
        return event

    def until(self, type_):
        while True:
            event = self.next()
            if event["type"] == type_:
                return event

    def finish(self, answers=None):
        """Answers the remaining questions from the table (else Unknown);
        gives the end event."""
        while True:
            event = self.next()
            if event["type"] == "end":
                self.consultation.close()
                return event
            if event["type"] == "question":
                name = f"{event['object']}|{event['attribute']}"
                rows = (answers or {}).get(name)
                if rows:
                    self.consultation.answer(event["id"], rows=rows)
                else:
                    self.consultation.answer(event["id"], unknown=True)


def batch_events(kb, answers_file):
    out = subprocess.run(
        [WYNDRELL, "--batch", str(SAMPLES / kb), "--format", "json", "--answers",
         str(SAMPLES / answers_file), "--goals"],
        capture_output=True, encoding="utf-8", check=True).stdout
    return [json.loads(line) for line in out.splitlines()]


class Dialogue(unittest.TestCase):
    def test_whole_consultations_give_the_reports_of_the_answers_files(self):
        for kb in ("identify", "car", "credit"):
            with self.subTest(kb):
                answers = answers_of(SAMPLES / f"{kb}.answers")
                run = Run(self, f"{kb}.kb", "--goals")
                self.assertEqual(run.next("start")["version"], 1)
                self.assertEqual(run.finish(answers)["status"], 0)
                report = [e for e in run.events if e["type"] == "goal_report"]
                expected = [e for e in batch_events(f"{kb}.kb", f"{kb}.answers")
                            if e["type"] == "goal_report"]
                self.assertEqual(report, expected)
                for e in run.events:
                    if e["type"] == "answer":
                        self.assertEqual(e["source"], "dialog")

    def test_requests_are_answered_and_the_question_put_again(self):
        run = Run(self, "identify.kb", "--goals")
        run.next("start")
        question = run.next("question")
        cases = [
            ({"request": "why"}, "why",
             lambda e: self.assertEqual(e["entries"][-1],
                                        {"kind": "goal", "object": "specimen A",
                                         "attribute": "covering"})),
            ({"request": "info"}, "info", lambda e: self.assertEqual(e["attribute"], "covering")),
            ({"request": "how", "object": "specimen A", "attribute": "identity"}, "explanation",
             lambda e: self.assertEqual(e["tree"]["kind"], "why_not")),
            ({"request": "how", "object": "animal", "attribute": "legs", "why_not": True},
             "explanation", lambda e: self.assertEqual(e["tree"]["kind"], "why_not")),
            ({"request": "how", "object": "animal", "attribute": "legs"}, "explanation",
             lambda e: self.assertEqual(
                 [c["value"] for c in e["tree"]["children"]], ["4"])),
        ]
        for reply, kind, check in cases:
            with self.subTest(kind):
                run.consultation.answer(question["id"], **reply)
                event = run.next(kind)
                self.assertEqual(event["id"], question["id"])
                check(event)
                again = run.next("question")
                self.assertEqual(again, question)
        run.consultation.answer(question["id"], value="hair")
        answer = run.next("answer")
        self.assertEqual(answer["rows"], [{"relation": "is", "value": "hair", "certainty": 1.0}])
        self.assertEqual(run.finish()["status"], 0)

    def test_cancel_stops_the_run_and_end_of_input_answers_unknown(self):
        run = Run(self, "identify.kb", "--goals")
        run.next("start")
        question = run.next("question")
        run.consultation.answer(question["id"], cancel=True)
        self.assertEqual(run.until("end")["status"], 1)
        run.consultation.close()

        run = Run(self, "identify.kb", "--goals")
        run.next("start")
        run.next("question")
        run.consultation.end_input()
        answer = run.next("answer")
        self.assertEqual((answer["source"], answer["unknown"]), ("default", True))
        end = run.until("end")
        self.assertEqual(end["status"], 0)
        run.consultation.close()

    def test_bad_lines_get_an_error_and_the_question_again(self):
        rows = [
            # (knowledge base, line sent, problem)
            ("identify.kb", "hair", "not_json"),
            ("identify.kb", "{\"id\": 1, \"value\": ", "not_json"),
            ("identify.kb", "[1, 2]", "not_an_object"),
            ("identify.kb", "{\"value\": \"hair\"}", "wrong_id"),
            ("identify.kb", "{\"id\": 99, \"value\": \"hair\"}", "wrong_id"),
            ("identify.kb", "{\"id\": \"1\", \"value\": \"hair\"}", "wrong_id"),
            ("identify.kb", "{\"id\": 1}", "no_answer"),
            ("identify.kb", "{\"id\": 1, \"cancel\": \"yes\"}", "no_answer"),
            ("identify.kb", "{\"id\": 1, \"unknown\": 1}", "no_answer"),
            ("identify.kb", "{\"id\": 1, \"value\": [\"hair\"]}", "bad_value"),
            ("identify.kb", "{\"id\": 1, \"value\": {\"a\": 1}}", "bad_value"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"relation\": 6}",
             "bad_relation"),
            ("identify.kb", "{\"id\": 1, \"request\": [\"why\"]}", "bad_request"),
            ("identify.kb", "{\"id\": 1, \"request\": \"how\", \"object\": 5}", "bad_request"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"certainty\": null}",
             "bad_certainty"),
            ("identify.kb", "{\"id\": 1.5, \"value\": \"hair\"}", "wrong_id"),
            ("identify.kb", "{\"id\": 1, \"rows\": []}", "no_answer"),
            ("identify.kb", "{\"id\": 1, \"rows\": [\"hair\"]}", "not_an_object"),
            ("identify.kb", "{\"id\": 1, \"value\": \"  \"}", "bad_value"),
            ("identify.kb", "{\"id\": 1, \"value\": null}", "bad_value"),
            ("identify.kb", "{\"id\": 1, \"value\": \"a\\u0000b\"}", "value_refused"),
            ("identify.kb", "{\"id\": 1, \"value\": \"\\u4e2d\"}", "value_refused"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"relation\": \"like\"}",
             "bad_relation"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"certainty\": 1.5}", "bad_certainty"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"certainty\": -0.1}",
             "bad_certainty"),
            ("identify.kb", "{\"id\": 1, \"value\": \"hair\", \"certainty\": \"high\"}",
             "bad_certainty"),
            ("identify.kb", "{\"id\": 1, \"request\": \"dance\"}", "bad_request"),
            ("identify.kb", "{\"id\": 1, \"request\": \"how\"}", "bad_request"),
            ("identify.kb",
             "{\"id\": 1, \"request\": \"how\", \"object\": \"nobody\", \"attribute\": \"x\"}",
             "bad_request"),
            ("identify.kb", "{\"id\": 1, \"value\": \"" + "x" * 70000 + "\"}", "too_long"),
            ("credit.kb", "{\"id\": 1, \"value\": \"lots\"}", "value_refused"),
        ]
        for kb, line, problem in rows:
            with self.subTest(line=line[:60]):
                run = Run(self, kb, "--goals")
                run.next("start")
                question = run.next("question")
                if kb == "credit.kb":
                    self.assertTrue(question["numbers_only"], question)
                run.consultation.send(line)
                error = run.next("error")
                self.assertEqual((error["id"], error["problem"]), (question["id"], problem), error)
                self.assertTrue(error["text"])
                self.assertEqual(run.next("question"), question)
                # Nothing was lost: a good answer is taken after the bad line.
                good = "12" if kb == "credit.kb" else "hair"
                run.consultation.answer(question["id"], value=good)
                self.assertEqual(run.next("answer")["rows"][0]["value"], good)
                self.assertEqual(run.finish()["status"], 0)

    def test_lines_sent_ahead_are_taken_in_turn(self):
        # The answer after a line too long to read comes in the same write:
        # it is taken once the long line is dropped, and nothing waits.
        for bad in ("{\"id\": 1, \"value\": \"" + "x" * 70000 + "\"}", "not json"):
            with self.subTest(bad=bad[:20]):
                run = Run(self, "identify.kb", "--goals")
                run.next("start")
                question = run.next("question")
                run.consultation.send(bad + "\n" + json.dumps({"id": 1, "value": "hair"}))
                self.assertEqual(run.next("error")["id"], question["id"])
                self.assertEqual(run.next("question"), question)
                self.assertEqual(run.next("answer")["rows"][0]["value"], "hair")
                self.assertEqual(run.finish()["status"], 0)

    @classmethod
    def tearDownClass(cls):
        # Every event the dialogues gave is valid against its schema.
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "events.jsonl")
            with open(path, "w", encoding="utf-8") as f:
                for e in Run.all_events:
                    f.write(json.dumps(e, ensure_ascii=False) + "\n")
            checked = subprocess.run(
                [sys.executable, str(SOURCE / "tests/json/validate_events.py"),
                 str(SOURCE / "docs/json"), "--each", path],
                capture_output=True, encoding="utf-8")
            if checked.returncode != 0:
                raise AssertionError(checked.stdout)


if __name__ == "__main__":
    # A dialogue that waits for ever is a failure, not a hung test run.
    signal.alarm(120)
    unittest.main(argv=sys.argv[:1])
