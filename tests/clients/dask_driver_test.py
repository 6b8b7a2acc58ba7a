"""The Dask driver consults a case file over a local cluster and gathers the
results in the order of the cases, even when a worker is killed mid-run:
its partition runs again elsewhere, and no case is lost or given twice."""

import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "clients"))
import wyndrell_dask  # noqa: E402

KB = os.path.join(SOURCE, "samples", "credit.kb")


def cases(count):
    return "".join(json.dumps({"id": str(i), "answers": {
        "applicant|age": str(20 + i % 50), "applicant|income": str(1000 * (i % 90)),
        "applicant|savings": "> 5000", "applicant|amount": "24000",
        "applicant|years": str(i % 5)}}) + "\n" for i in range(count))


def direct(text, *options):
    return subprocess.run([PROGRAM, "--batch", KB, "--cases", "-", "--goals"] + list(options),
                          input=text.encode(), stdout=subprocess.PIPE, check=True).stdout.decode()


class DaskDriver(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from dask.distributed import Client, LocalCluster
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None)
        cls.client = Client(cls.cluster)
        cls.dir = tempfile.mkdtemp(prefix="wyndrell-dask-")
        # Each task takes a while, so that a worker can be killed in the middle of one.
        cls.slow = os.path.join(cls.dir, "slow-wyndrell")
        with open(cls.slow, "w") as f:
            f.write("#!/bin/sh\nsleep 1\nexec %s \"$@\"\n" % PROGRAM)
        os.chmod(cls.slow, stat.S_IRWXU)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def test_results_equal_one_run_in_order(self):
        text = cases(300)
        results = wyndrell_dask.run(self.client, PROGRAM, KB, text, False, ["--goals"], 40, 2)
        out = __import__("io").StringIO()
        self.assertEqual(wyndrell_dask.gather(results, False, out), (300, 0))
        self.assertEqual(out.getvalue(), direct(text))

    def test_csv_partitions_keep_one_header(self):
        text = "id,applicant|age,applicant|income\n" + "".join(
            "c%d,%d,%d\n" % (i, 20 + i, 1000 * i) for i in range(25))
        results = wyndrell_dask.run(self.client, PROGRAM, KB, text, True, ["--goals"], 10, 2)
        out = __import__("io").StringIO()
        self.assertEqual(wyndrell_dask.gather(results, True, out), (25, 0))
        self.assertEqual(out.getvalue(), direct(text))

    def test_a_killed_worker_loses_no_case(self):
        text = cases(400)
        pieces = wyndrell_dask.partitions(text, False, 50)
        futures = [self.client.submit(wyndrell_dask.consult, self.slow, KB, ["--goals"], p,
                                      pure=False, retries=2) for p in pieces]
        pids = self.client.run(os.getpid)
        deadline = time.time() + 30
        victim = None
        while victim is None and time.time() < deadline:
            busy = [w for w, keys in self.client.processing().items() if keys]
            if busy:
                victim = busy[0]
            time.sleep(0.1)
        self.assertIsNotNone(victim, "a worker took a task")
        time.sleep(0.3)
        os.kill(pids[victim], signal.SIGKILL)
        results = self.client.gather(futures)
        out = __import__("io").StringIO()
        self.assertEqual(wyndrell_dask.gather(results, False, out), (400, 0))
        self.assertEqual(out.getvalue(), direct(text))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
