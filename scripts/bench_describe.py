#!/usr/bin/env python3
"""Times tolvane-gen describing procedures of the stand-in, per procedure and in batches.

By default: a generated fixture (5,000 procedures, mean 10.7 parameters and 9.3 result columns,
one in ten of a second owner, five that the server cannot describe), the stand-in on 127.0.0.1
waiting 0, 2, 10 and 30 ms before each answer (one round trip per SQL batch), and at each
latency tolvane-gen --snapshot with its default options, once with --per-procedure and once
in batches. Prints wall time, the commands sent (SQL batches in the stand-in's log; logins not
counted), the connections that sent them, and peak resident memory; the two snapshots must be
the same bytes.

--compare-jobs: the earlier table instead, --jobs 1 against --jobs N on the per-procedure path.
"""
import argparse
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from standin import StandIn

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


class Endpoint(StandIn):
    """The stand-in serving a fixture with a latency, logging each SQL batch."""

    def __init__(self, fixture, work, latency_ms):
        self.log = os.path.join(work, f"batches-{latency_ms}.log")
        super().__init__(fixture, os.path.join(work, f"odbc-{latency_ms}"), "--latency-ms", str(latency_ms),
                         "--log", self.log)
        self.env = self.environment(TOLVANE_BENCH_PASSWORD="s3cret;{x}")

    seen = 0

    def batches(self):
        """(commands, connections) logged since the last call."""
        if not os.path.exists(self.log):
            return 0, 0
        # Line by line: a list of the whole log would grow this process, and the peak
        # memory of the next command started from it (a fork of it) with it.
        commands, connections = 0, set()
        with open(self.log, encoding="utf-8") as log:
            for number, line in enumerate(line for line in log if line.strip()):
                if number >= self.seen:
                    commands += 1
                    connections.add(json.loads(line)["conn"])
        self.seen += commands
        return commands, len(connections)


def compare_paths(args, work):
    fixture = os.path.join(work, "fixture.json")
    subprocess.run([sys.executable, os.path.join(ENDPOINT, "make_fixture.py"), "--procedures",
                    str(args.procedures), "--parameters", str(args.parameters), "--columns",
                    str(args.columns), "--vary", "--undescribable", str(args.undescribable),
                    "--out", fixture], check=True)
    # Read in a process of its own: a fork of this one would count its memory as the child's peak.
    subprocess.run([sys.executable, "-c", """if True:
        import json, sys
        procedures = json.load(open(sys.argv[1], encoding="utf-8"))["databases"][0]["procedures"]
        mean = lambda key: sum(len(p[key]) for p in procedures) / len(procedures)
        print(f"{len(procedures)} procedures, mean {mean('parameters'):.2f} parameters and "
              f"{mean('resultColumns'):.2f} result columns, "
              f"{sum(p['owner'] != 'dbo' for p in procedures)} of a second owner, "
              f"{sum('body' in p for p in procedures)} not describable; default options (--jobs 4)")
        """, fixture], check=True)
    print(f"{'ms/trip':>7} {'path':<14} {'seconds':>8} {'commands':>9} {'connections':>11} "
          f"{'peak MiB':>9}")
    failed = False
    for latency in args.latencies:
        endpoint = Endpoint(fixture, work, latency)
        try:
            snapshots = []
            for path, extra in (("per procedure", ["--per-procedure"]), ("batched", [])):
                snapshot = os.path.join(work, f"snapshot-{latency}-{len(extra)}.json")
                seconds, peak = run([args.tolvane_gen, "--dsn", "Big", "--login", "app",
                                     "--password-env", "TOLVANE_BENCH_PASSWORD", "--snapshot",
                                     snapshot, *extra, *args.extra], endpoint.env)
                commands, connections = endpoint.batches()
                snapshots.append(snapshot)
                print(f"{latency:>7} {path:<14} {seconds:>8.2f} {commands:>9} {connections:>11} "
                      f"{peak:>9.1f}", flush=True)
            if not filecmp.cmp(snapshots[0], snapshots[1], shallow=False):
                print(f"{latency:>7} snapshots DIFFER")
                failed = True
        finally:
            endpoint.stop()
    print("snapshots of the two paths " + ("DIFFER" if failed else "identical at every latency"))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-gen", required=True)
    parser.add_argument("--compare-jobs", action="store_true")
    parser.add_argument("--procedures", type=int)
    parser.add_argument("--parameters", type=float)
    parser.add_argument("--columns", type=float)
    parser.add_argument("--undescribable", type=int, default=5)
    parser.add_argument("--latencies", type=int, nargs="+", default=[0, 2, 10, 30])
    parser.add_argument("--latency-ms", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--extra", nargs="*", default=[], help="more tolvane-gen words")
    args = parser.parse_args()
    defaults = (2000, 10, 5) if args.compare_jobs else (5000, 10.7, 9.3)
    args.procedures = args.procedures or defaults[0]
    args.parameters = args.parameters or defaults[1]
    args.columns = args.columns or defaults[2]

    work = tempfile.mkdtemp(prefix="tolvane-bench-describe-")
    if not args.compare_jobs:
        try:
            raise SystemExit(compare_paths(args, work))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    endpoint = None
    try:
        fixture = os.path.join(work, "fixture.json")
        subprocess.run([sys.executable, os.path.join(ENDPOINT, "make_fixture.py"), "--procedures",
                        str(args.procedures), "--parameters", str(int(args.parameters)),
                        "--columns", str(int(args.columns)), "--out", fixture], check=True)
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
                                 "TOLVANE_BENCH_PASSWORD", "--snapshot", snapshot, "--jobs", str(jobs),
                                 "--per-procedure"], env)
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
