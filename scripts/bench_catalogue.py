#!/usr/bin/env python3
"""Times tolvane-gen --list against isql on the test endpoint serving a large catalogue.

Starts the endpoint on 127.0.0.1 with a generated fixture, then compares, in the same run,
`tolvane-gen --dsn Big --list` with unixODBC's isql fetching sp_stored_procedures, reports
tolvane-gen's peak memory, and times the description of one procedure.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from standin import StandIn

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENDPOINT = os.path.join(ROOT, "tests", "endpoint")
PASSWORD = "s3cret;{x}"


def timed(command, env, stdin=None):
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if stdin:
        process.stdin.write(stdin.encode())
        process.stdin.close()
    out = process.stdout.read()
    process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed ({status})")
    return elapsed, usage.ru_maxrss / 1024.0, out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the release build folder")
    parser.add_argument("--procedures", type=int, default=50000)
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tolvane-catalogue-bench-")
    fixture = os.path.join(work, "big.json")
    subprocess.run([sys.executable, os.path.join(ENDPOINT, "make_fixture.py"), "--procedures",
                    str(args.procedures), "--out", fixture], check=True)
    endpoint = StandIn(fixture, work)
    try:
        env = endpoint.environment(BENCH_PASSWORD=PASSWORD)
        gen = [os.path.join(args.build, "cli", "tolvane-gen"), "--dsn", "Big", "--login", "app",
               "--password-env", "BENCH_PASSWORD", "--list"]
        isql = ["isql", "Big", "app", PASSWORD, "-b", "-e", "-d,"]

        gen_times, isql_times, peaks = [], [], []
        for _ in range(args.repeats):
            t, _, out = timed(isql, env, "sp_stored_procedures\n")
            isql_times.append(t)
            t, peak, out = timed(gen, env)
            gen_times.append(t)
            peaks.append(peak)
        names = out.decode().count("\n")
        best_gen, best_isql = min(gen_times), min(isql_times)
        print(f"procedures listed:          {names}")
        print(f"tolvane-gen --list (best):  {best_gen:.3f} s")
        print(f"isql sp_stored_procedures:  {best_isql:.3f} s")
        print(f"ratio:                      {best_gen / best_isql:.2f}")
        print(f"tolvane-gen peak memory:    {max(peaks):.1f} MiB")
        first = out.decode().splitlines()[0]
        subprocess.run([os.path.join(args.build, "tests", "benchmarks", "describe_benchmark"), "Big", "app",
                        "BENCH_PASSWORD", first, "50"], env=env, check=True)
    finally:
        endpoint.stop()
        subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
