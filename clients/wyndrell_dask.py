#!/usr/bin/env python3
"""Consult a case file over a Dask cluster.

The cases are split into partitions; each partition is a task that runs
`wyndrell --batch KB --cases - ACTION...` on a worker, and the results are
gathered in the order of the cases. Dask does the scheduling: a task whose
worker dies is run again on another worker, and since a partition's results
come back whole, no case is lost or given twice.

    wyndrell_dask.py --scheduler tcp://host:8786 KB CASES [ACTION ...]
    wyndrell_dask.py --local 4 KB CASES --goals

KB and the wyndrell program must be reachable under the same paths on every
worker (a shared file system, or the same install). The results go to
standard output as `wyndrell --cases` writes them (JSON Lines, or CSV with
one header row); a summary goes to standard error.
"""

import argparse
import csv
import io
import json
import subprocess
import sys


def partitions(text, is_csv, size):
    """The case file cut into pieces of at most `size` cases; a CSV piece
    begins with the header row."""
    if not is_csv:
        lines = [line for line in text.splitlines(keepends=True) if line.strip()]
        return ["".join(lines[i:i + size]) for i in range(0, len(lines), size)]
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if not rows:
        return []
    header, body = rows[0], [r for r in rows[1:] if any(f.strip() for f in r)]
    pieces = []
    for i in range(0, len(body), size):
        out = io.StringIO(newline="")
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(header)
        writer.writerows(body[i:i + size])
        pieces.append(out.getvalue())
    return pieces


def consult(program, kb, actions, piece):
    """Runs one partition on a worker; gives its results' text. A run that
    fails raises, so Dask reports or retries it."""
    done = subprocess.run([program, "--batch", kb, "--cases", "-"] + actions,
                          input=piece.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        raise RuntimeError("wyndrell ended with status %d: %s"
                           % (done.returncode, done.stderr.decode(errors="replace")))
    return done.stdout.decode()


def gather(results, is_csv, out):
    """Writes the partitions' results in order; gives (cases, failed)."""
    cases = failed = 0
    for n, text in enumerate(results):
        lines = text.splitlines(keepends=True)
        if is_csv:
            # Every partition's results begin with the header; it is written once.
            header, body = lines[:1], lines[1:]
            rows = list(csv.reader(io.StringIO("".join(body), newline="")))
            cases += len(rows)
            failed += sum(1 for r in rows if len(r) > 1 and r[1] != "done")
            out.write("".join((header if n == 0 else []) + body))
            continue
        for line in lines:
            cases += 1
            if json.loads(line).get("status") != "done":
                failed += 1
        out.write("".join(lines))
    return cases, failed


def run(client, program, kb, cases_text, is_csv, actions, size, retries):
    pieces = partitions(cases_text, is_csv, size)
    futures = [client.submit(consult, program, kb, actions, piece, pure=False, retries=retries)
               for piece in pieces]
    return client.gather(futures)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    where.add_argument("--local", type=int, metavar="N",
                       help="start a cluster of N worker processes on this machine")
    parser.add_argument("--program", default="wyndrell", help="the wyndrell program to run")
    parser.add_argument("--partition", type=int, default=1000, metavar="CASES",
                        help="cases in a task (default 1000)")
    parser.add_argument("--retries", type=int, default=2,
                        help="times a task whose run failed is tried again (default 2)")
    parser.add_argument("kb")
    parser.add_argument("cases", help="the case file (.csv is CSV; - is standard input)")
    parser.add_argument("actions", nargs=argparse.REMAINDER,
                        help="the actions for each case (--goals, ...)")
    args = parser.parse_args(argv)

    from dask.distributed import Client, LocalCluster

    text = sys.stdin.read() if args.cases == "-" else open(args.cases, encoding="utf-8").read()
    is_csv = args.cases.lower().endswith(".csv") or (args.cases == "-"
                                                     and not text.lstrip().startswith("{"))
    if args.local:
        cluster = LocalCluster(n_workers=args.local, threads_per_worker=1, processes=True)
        client = Client(cluster)
    else:
        cluster, client = None, Client(args.scheduler)
    try:
        results = run(client, args.program, args.kb, text, is_csv, args.actions or ["--goals"],
                      args.partition, args.retries)
    finally:
        client.close()
        if cluster:
            cluster.close()
    cases, failed = gather(results, is_csv, sys.stdout)
    print("%d cases, %d failed" % (cases, failed), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
