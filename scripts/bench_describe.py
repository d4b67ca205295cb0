#!/usr/bin/env python3
"""Times tolvane-gen describing procedures of the stand-in over one connection and over several.

Starts the stand-in on 127.0.0.1 with a fixed latency per command, serving a generated fixture,
then runs tolvane-gen --snapshot with --jobs 1 and with --jobs N on the same procedures, and
prints both times, their ratio and each run's peak resident memory. The two snapshots must be
the same bytes.
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENDPOINT = os.path.join(ROOT, "tests", "endpoint")


def run(command, env):
    """Runs a command; returns (seconds, peak RSS in MiB)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)} failed with {status}")
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-gen", required=True)
    parser.add_argument("--procedures", type=int, default=2000)
    parser.add_argument("--parameters", type=int, default=10)
    parser.add_argument("--columns", type=int, default=5)
    parser.add_argument("--latency-ms", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=8)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tolvane-bench-describe-")
    endpoint = None
    try:
        fixture = os.path.join(work, "fixture.json")
        subprocess.run([sys.executable, os.path.join(ENDPOINT, "make_fixture.py"), "--procedures",
                        str(args.procedures), "--parameters", str(args.parameters), "--columns",
                        str(args.columns), "--out", fixture], check=True)
        config = os.path.join(work, "odbc")
        endpoint = subprocess.Popen(
            [sys.executable, os.path.join(ENDPOINT, "tds_endpoint.py"), "--fixture", fixture,
             "--odbc-config", config, "--latency-ms", str(args.latency_ms), "--ignore-stdin"],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        line = endpoint.stdout.readline()
        if not line.startswith("PORT "):
            raise SystemExit("the stand-in did not start")
        env = dict(os.environ, ODBCINI=os.path.join(config, "odbc.ini"), ODBCSYSINI=config,
                   TOLVANE_BENCH_PASSWORD="s3cret;{x}")

        print(f"{args.procedures} procedures, {args.parameters} parameters and {args.columns} result "
              f"columns each, {args.latency_ms} ms per command")
        print(f"{'jobs':>5} {'seconds':>8} {'procedures/s':>13} {'peak MiB':>9}")
        results = {}
        for jobs in (1, args.jobs):
            snapshot = os.path.join(work, f"snapshot-{jobs}.json")
            seconds, peak = run([args.tolvane_gen, "--dsn", "Big", "--login", "app", "--password-env",
                                 "TOLVANE_BENCH_PASSWORD", "--snapshot", snapshot, "--jobs", str(jobs)], env)
            results[jobs] = (seconds, snapshot)
            print(f"{jobs:>5} {seconds:>8.2f} {args.procedures / seconds:>13.0f} {peak:>9.1f}", flush=True)
        serial, parallel = results[1], results[args.jobs]
        same = filecmp.cmp(serial[1], parallel[1], shallow=False)
        print(f"--jobs {args.jobs} is {serial[0] / parallel[0]:.2f} times as fast as one connection; "
              f"snapshots {'identical' if same else 'DIFFER'}")
        if not same:
            raise SystemExit(1)
    finally:
        if endpoint:
            endpoint.terminate()
            endpoint.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
