"""wyndrell serve through its API: a table of requests against the statuses
and bodies they get, every body checked against docs/serve-openapi.json,
the limits, whole consultations, the idle time, the safety headers and the
end on SIGTERM. Servers listen on 127.0.0.1 only."""

import http.client
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

import jsonschema

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
SAMPLES = os.path.join(SOURCE, "samples")
with open(os.path.join(SOURCE, "docs", "serve-openapi.json"), encoding="utf-8") as f:
    OPENAPI = json.load(f)


class Server:
    """A server of the samples on a free port of the loopback address."""

    def __init__(self, *options, bases=("identify.kb", "credit.kb")):
        self.process = subprocess.Popen(
            [PROGRAM, "serve", *[os.path.join(SAMPLES, b) for b in bases],
             "--listen", "127.0.0.1:0", *options],
            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        first = self.process.stderr.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", first)
        if not match:
            raise RuntimeError("the server did not start: " + first)
        self.port = int(match.group(1))
        self.log = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.process.stderr:
            self.log.append(line)

    def request(self, method, path, body=None, raw=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        data = raw if raw is not None else (None if body is None else json.dumps(body))
        connection.request(method, path, body=data,
                           headers={"Content-Type": "application/json"} if data is not None else {})
        response = connection.getresponse()
        text = response.read()
        headers = dict(response.getheaders())
        connection.close()
        return response.status, headers, (json.loads(text) if text and
                                          headers.get("Content-Type", "").startswith("application/json") else text)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=30)
        self.process.stderr.close()
        return status


def schema(name):
    """The OpenAPI description's schema of that name, with its references."""
    return {"$ref": "#/components/schemas/" + name, "components": OPENAPI["components"]}


def check(test, body, name):
    jsonschema.validate(body, schema(name))


class Api(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--max-answer-length", "64", "--max-body", "4096")

    @classmethod
    def tearDownClass(cls):
        cls.assert_stops(cls.server)

    @staticmethod
    def assert_stops(server):
        if server.stop() != 0:
            raise AssertionError("the server did not exit 0 on SIGTERM")

    def start(self, kb="identify.kb"):
        status, _, body = self.server.request("POST", "/api/sessions", {"kb": kb})
        self.assertEqual(status, 201, body)
        check(self, body, "Session")
        return body

    def test_requests_against_statuses(self):
        s = self.start()
        sid = s["session"]
        q = s["question"]["id"]
        unknown = "/api/sessions/" + "0" * 32
        table = [
            ("GET", "/api", None, None, 200, "Served"),
            ("POST", "/api/sessions", None, "{not json", 400, "Error"),
            ("POST", "/api/sessions", None, "[1, 2]", 400, "Error"),
            ("POST", "/api/sessions", {"kb": "../../etc/passwd"}, None, 404, "Error"),
            ("POST", "/api/sessions", {"kb": "nothing.kb"}, None, 404, "Error"),
            ("GET", unknown, None, None, 404, "Error"),
            ("POST", unknown + "/answer", {"question": 1, "value": "x"}, None, 404, "Error"),
            ("GET", "/api/sessions/not-an-id", None, None, 404, "Error"),
            ("GET", "/nothing", None, None, 404, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, {"value": "hair"}, None, 400, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, {"question": q + 7, "value": "hair"}, None, 409, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, {"question": q, "value": "x" * 65}, None, 413, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, None, json.dumps({"question": q, "value": "x" * 5000}), 413, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, {"question": q, "value": "hair", "certainty": 7}, None, 400, "Error"),
            ("POST", "/api/sessions/%s/answer" % sid, {"question": q}, None, 400, "Error"),
            ("POST", "/api/sessions/%s/how" % sid, {}, None, 400, "Error"),
            ("POST", "/api/sessions/%s/how" % sid, {"object": "nobody", "attribute": "x"}, None, 400, "Error"),
            ("POST", "/api/sessions/%s/why" % sid, {"question": q}, None, 200, "Explained"),
            ("POST", "/api/sessions/%s/info" % sid, {"question": q}, None, 200, "Explained"),
            ("GET", "/api/sessions/%s" % sid, None, None, 200, "Session"),
        ]
        for method, path, body, raw, status, name in table:
            with self.subTest(method=method, path=path, body=body or (raw or "")[:40]):
                got, _, reply = self.server.request(method, path, body, raw)
                self.assertEqual(got, status, reply)
                check(self, reply, name)
        # Nothing refused moved the consultation: the same question waits.
        _, _, now = self.server.request("GET", "/api/sessions/%s" % sid)
        self.assertEqual(now["question"]["id"], q)
        self.assertEqual(self.server.request("DELETE", "/api/sessions/%s" % sid)[0], 204)
        self.assertEqual(self.server.request("GET", "/api/sessions/%s" % sid)[0], 404)

    def test_a_whole_consultation_with_how_and_why_not(self):
        s = self.start()
        answers = {"covering": ["hair", "feathers"], "flies": ["no", "no"], "diet": ["grass"]}
        seen = {}
        while not s["finished"]:
            q = s["question"]
            n = seen.get(q["attribute"], 0)
            seen[q["attribute"]] = n + 1
            status, _, s = self.server.request(
                "POST", "/api/sessions/%s/answer" % s["session"],
                {"question": q["id"], "value": answers[q["attribute"]][n]})
            self.assertEqual(status, 200, s)
            check(self, s, "Session")
        self.assertIsNone(s["question"])
        goals = {(g["object"], g["attribute"]): g["values"] for g in s["goals"]}
        self.assertEqual([v["value"] for v in goals[("specimen B", "identity")]], ["ostrich"])
        self.assertTrue(any("zebra" in line for line in s["conclusions"]))
        status, _, how = self.server.request("POST", "/api/sessions/%s/how" % s["session"],
                                             {"object": "specimen B", "attribute": "identity"})
        self.assertEqual(status, 200, how)
        check(self, how, "Explained")
        self.assertEqual(how["explanation"]["tree"]["kind"], "how")
        status, _, why_not = self.server.request("POST", "/api/sessions/%s/whynot" % s["session"],
                                                 {"attribute": "specimen B|diet"})
        self.assertEqual(status, 200, why_not)
        self.assertEqual(why_not["explanation"]["tree"]["kind"], "why_not")

    def test_a_refused_value_says_why_and_the_question_stays(self):
        s = self.start("credit.kb")
        q = s["question"]
        self.assertTrue(q["numbers_only"], q)
        status, _, reply = self.server.request("POST", "/api/sessions/%s/answer" % s["session"],
                                               {"question": q["id"], "value": "old"})
        self.assertEqual(status, 400, reply)
        self.assertIn("numbers", reply["error"]["message"])
        _, _, now = self.server.request("GET", "/api/sessions/%s" % s["session"])
        self.assertEqual(now["question"]["id"], q["id"])

    def test_the_page_and_its_headers(self):
        for path, kind in [("/", "text/html"), ("/app.js", "text/javascript"), ("/style.css", "text/css")]:
            status, headers, body = self.server.request("GET", path)
            self.assertEqual(status, 200)
            self.assertTrue(headers["Content-Type"].startswith(kind), headers)
            self.assertIn("script-src 'self'", headers["Content-Security-Policy"])
            self.assertNotIn("Set-Cookie", headers)
        status, headers, _ = self.server.request("GET", "/api")
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])

    def test_sessions_run_no_programs_and_the_log_hides_their_ids(self):
        s = self.start()
        children = subprocess.run(["ps", "-o", "args=", "--ppid", str(self.server.process.pid)],
                                  stdout=subprocess.PIPE, text=True).stdout
        self.assertIn("--no-programs", children)
        self.server.request("GET", "/api/sessions/%s" % s["session"])
        time.sleep(0.2)
        log = "".join(self.server.log)
        self.assertNotIn(s["session"], log)
        self.assertIn("GET /api/sessions/%s... HTTP/1.1\" 200" % s["session"][:6], log)


class Limits(unittest.TestCase):
    def test_sessions_answers_and_idle_time(self):
        server = Server("--sessions", "2", "--max-answers", "2", "--idle", "1")
        try:
            first = server.request("POST", "/api/sessions", {"kb": "identify.kb"})[2]
            server.request("POST", "/api/sessions", {"kb": "identify.kb"})
            status, headers, reply = server.request("POST", "/api/sessions", {"kb": "identify.kb"})
            self.assertEqual(status, 503, reply)
            self.assertEqual(headers.get("Retry-After"), "60")
            sid = first["session"]
            for n, value in enumerate(["hair", "no", "grass"]):
                _, _, now = server.request("GET", "/api/sessions/" + sid)
                status, _, reply = server.request("POST", "/api/sessions/%s/answer" % sid,
                                                  {"question": now["question"]["id"], "value": value})
                self.assertEqual(status, 200 if n < 2 else 429, reply)
            # Unused for longer than a second, the sessions end and make room.
            time.sleep(3)
            self.assertEqual(server.request("GET", "/api/sessions/" + sid)[0], 404)
            self.assertEqual(server.request("POST", "/api/sessions", {"kb": "identify.kb"})[0], 201)
        finally:
            self.assertEqual(server.stop(), 0)

    def test_sigterm_ends_every_session_and_exits_0(self):
        server = Server()
        for _ in range(3):
            server.request("POST", "/api/sessions", {"kb": "identify.kb"})
        children = subprocess.run(["pgrep", "-P", str(server.process.pid)], stdout=subprocess.PIPE,
                                  text=True).stdout.split()
        self.assertEqual(len(children), 3)
        self.assertEqual(server.stop(), 0)
        for pid in children:
            self.assertFalse(os.path.exists("/proc/%s/cmdline" % pid) and
                             open("/proc/%s/cmdline" % pid).read(), pid)

    def test_usage_errors(self):
        for arguments, message in [
            ([], "Name the knowledge bases to serve"),
            (["--listen", "nowhere"], "is not an address to listen on"),
            ([os.path.join(SAMPLES, "car.kb"), "--sessions", "0"], "takes a whole number"),
            ([os.path.join(SAMPLES, "none.kb")], "No such file or directory"),
        ]:
            with self.subTest(arguments=arguments):
                done = subprocess.run([PROGRAM, "serve", *arguments], stderr=subprocess.PIPE,
                                      stdin=subprocess.DEVNULL, text=True, timeout=30)
                self.assertIn(done.returncode, (2, 3))
                self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
