#!/usr/bin/env python3
"""Times how long tolvane-gen takes to end after a signal, in each state a run waits in.

States: writing to a full pipe (--list, nobody reads), writing files with the reports' pipe full,
reading standard input that never ends (--from -), waiting for the stand-in, which answers
every command only after a minute (the driver's cancel ends the wait), and waiting for a login
the stand-in answers only after a minute (the run leaves it to a thread of its own), and waiting
for a silent server, one that answers nothing more, not even the cancel, from the command that
lists, that describes one procedure, or that describes a batch (the run gives the cancel 500 ms
and then ends without the driver). For each state and each of
SIGTERM, SIGINT and SIGHUP the run is held there, signalled, and the time from the signal to its
end is measured; the exit code must be 128+N. Prints the median and the slowest of the runs.
"""
import argparse
import fcntl
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import termios
import time

from standin import StandIn

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENDPOINT = os.path.join(ROOT, "tests", "endpoint")
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def catalogue(path, count, width):
    procedures = [{"name": f"usp_{i}", "parameters": [
        {"name": f"@P{p}", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}
        for p in range(width)]} for i in range(count)]
    with open(path, "w") as out:
        json.dump({"database": "Sales", "login": "app", "procedures": procedures}, out)


def wait_until(ready, limit=60):
    deadline = time.monotonic() + limit
    while not ready():
        if time.monotonic() > deadline:
            raise SystemExit("the run never reached the state to measure")
        time.sleep(0.002)


def catches(pid, number):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return (int(line.split()[1], 16) >> (number - 1)) & 1
    except FileNotFoundError:
        pass
    return False


def pending(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"), sys.byteorder)


def measure(command, number, ready, **popen):
    """Starts the command, waits for `ready`, signals it; returns the seconds until it ended."""
    process = subprocess.Popen(command, stderr=subprocess.DEVNULL, **popen)
    try:
        wait_until(lambda: catches(process.pid, number) and ready(process))
        start = time.perf_counter()
        process.send_signal(number)
        code = process.wait(timeout=60)
        elapsed = time.perf_counter() - start
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        for stream in (process.stdin, process.stdout):
            if stream:
                stream.close()
    if code != 128 + number:
        raise SystemExit(f"{' '.join(command)}: exit {code} after signal {number}, not {128 + number}")
    return elapsed


def start_endpoint(config, switches):
    return StandIn(os.path.join(ENDPOINT, "fixtures", "sales.json"), config, *switches)


def holds_socket(process):
    try:
        return any(os.readlink(f"/proc/{process.pid}/fd/{fd}").startswith("socket:")
                   for fd in os.listdir(f"/proc/{process.pid}/fd"))
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-gen", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tolvane-bench-signals-")
    endpoint = login_endpoint = None
    silent_endpoints = []
    try:
        names = os.path.join(work, "names.json")
        catalogue(names, 40000, 0)
        wide = os.path.join(work, "wide.json")
        catalogue(wide, 4000, 40)
        config = os.path.join(work, "odbc")
        log = os.path.join(work, "endpoint.log")
        endpoint = start_endpoint(config, ["--log", log, "--latency-ms", "60000"])
        login_config = os.path.join(work, "odbc-login")
        login_endpoint = start_endpoint(login_config, ["--delay-ms", "60000"])
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        env = dict(os.environ, ODBCINI=os.path.join(config, "odbc.ini"), ODBCSYSINI=config, TMPDIR=tmp,
                   TOLVANE_BENCH_PASSWORD="s3cret;{x}")
        login_env = dict(env, ODBCINI=os.path.join(login_config, "odbc.ini"), ODBCSYSINI=login_config)
        silent = {}
        for command in ("sp_stored_procedures", "sp_sproc_columns", "EXEC sp_describe_first_result_set"):
            folder = os.path.join(work, f"odbc-silent-{len(silent)}")
            silent_log = os.path.join(work, f"silent-{len(silent)}.log")
            silent_endpoints.append(start_endpoint(folder, ["--log", silent_log, "--fall-silent-at", command]))
            silent[command] = (dict(env, ODBCINI=os.path.join(folder, "odbc.ini"), ODBCSYSINI=folder), silent_log)
        gen = args.tolvane_gen

        def out_folder():
            folder = tempfile.mkdtemp(dir=work)
            return folder

        def log_grew(size):
            return lambda _: os.path.exists(log) and os.path.getsize(log) > size

        def silent_state(label, command, switches):
            silent_env, silent_log = silent[command]

            def make():
                size = os.path.getsize(silent_log) if os.path.exists(silent_log) else 0

                def fell_silent(_):
                    if not os.path.exists(silent_log) or os.path.getsize(silent_log) <= size:
                        return False
                    with open(silent_log) as lines:
                        lines.seek(size)
                        return any(json.loads(line)["sql"].startswith(command) for line in lines)
                return ([gen, "--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_BENCH_PASSWORD"]
                        + switches(), fell_silent, {"stdout": subprocess.DEVNULL, "env": silent_env})
            return label, make

        states = [
            ("writing --list to a full pipe",
             lambda: ([gen, "--from", names, "--list"], lambda p: pending(p.stdout.fileno()) > 0,
                      {"stdout": subprocess.PIPE})),
            ("writing files, the reports' pipe full",
             lambda: ([gen, "--from", wide, "--all", "--out", out_folder()],
                      lambda p: pending(p.stdout.fileno()) > 0, {"stdout": subprocess.PIPE})),
            ("reading standard input (--from -)",
             lambda: ([gen, "--from", "-", "--all", "--out", out_folder()],
                      lambda p: len(os.listdir(tmp)) > 0,
                      {"stdin": subprocess.PIPE, "stdout": subprocess.DEVNULL})),
            ("waiting for the server (cancelled)",
             lambda: ([gen, "--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_BENCH_PASSWORD",
                       "--all", "--out", out_folder()],
                      log_grew(os.path.getsize(log) if os.path.exists(log) else 0),
                      {"stdout": subprocess.DEVNULL})),
            ("waiting for the login (left to finish)",
             lambda: ([gen, "--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_BENCH_PASSWORD",
                       "--all", "--out", out_folder()], holds_socket,
                      {"stdout": subprocess.DEVNULL, "env": login_env})),
            silent_state("a silent server: --list", "sp_stored_procedures", lambda: ["--list"]),
            silent_state("a silent server: describing", "sp_sproc_columns",
                         lambda: ["--all", "--per-procedure", "--out", out_folder()]),
            silent_state("a silent server: a batch", "EXEC sp_describe_first_result_set",
                         lambda: ["--all", "--out", out_folder()]),
        ]
        print(f"seconds from the signal to the end of the run ({args.runs} runs per signal)")
        print(f"{'state':<40} {'signal':<8} {'median':>8} {'slowest':>8}")
        for label, make in states:
            for number in SIGNALS:
                times = []
                for _ in range(args.runs):
                    command, ready, popen = make()
                    popen.setdefault("env", env)
                    times.append(measure(command, number, ready, **popen))
                if os.listdir(tmp):
                    raise SystemExit(f"{label}: a spool was left in TMPDIR")
                print(f"{label:<40} {signal.Signals(number).name:<8} {statistics.median(times):>8.3f} "
                      f"{max(times):>8.3f}", flush=True)
    finally:
        for running in [endpoint, login_endpoint] + silent_endpoints:
            if running:
                running.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
