#!/usr/bin/env python3
"""Times tolvane-gen --all on generated catalogues against cp -r of its output.

Prints, per catalogue size: generation time, copy time, their ratio, the
output's size and file count, and tolvane-gen's peak resident memory; then
the time and peak memory of --check against the output just written, and the
time of generating again into that unchanged folder (which must write no file:
the script fails if any file's inode or modification time changed).
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import time

TYPES = [
    ("int", "4", 4), ("bigint", "8", -5), ("nvarchar", "100", -9), ("varchar", "50", 12),
    ("datetime", "16", 11), ("decimal", "17", 3), ("bit", "1", -7), ("smallint", "2", 5),
]
COLUMN_TYPES = [("Integer", "4"), ("VarWChar", "40"), ("DBTimeStamp", "16"), ("Numeric", "19"),
                ("Boolean", "2"), ("VarChar", "50")]


def write_catalogue(path, procedures, parameters, columns):
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"database": "Bench", "login": "app", "procedures": [\n')
        for p in range(procedures):
            params = [{"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int",
                       "size": "4", "odbcType": 4}]
            for i in range(parameters):
                t = TYPES[(p + i) % len(TYPES)]
                params.append({"name": f"@Parameter{i:02d}Value", "direction": "INPUT" if i % 3 else "OUTPUT",
                               "type": t[0], "size": t[1], "odbcType": t[2]})
            cols = []
            for j in range(columns):
                c = COLUMN_TYPES[(p + j) % len(COLUMN_TYPES)]
                cols.append({"name": f"Result Column {j:02d}", "type": c[0], "size": c[1]})
            proc = {"name": f"usp_Bench_Procedure_{p:06d}", "parameters": params, "resultColumns": cols}
            out.write(("," if p else "") + json.dumps(proc) + "\n")
        out.write("]}\n")


def run(command):
    """Runs a command; returns (seconds, peak RSS in MiB)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed with {status}")
    return elapsed, usage.ru_maxrss / 1024.0


def folder_size(path):
    total = files = 0
    for entry in os.scandir(path):
        total += entry.stat().st_size
        files += 1
    return total, files


def folder_identities(path):
    """Each entry's inode and modification time: a file written again changes both."""
    return {entry.name: (entry.inode(), entry.stat().st_mtime_ns) for entry in os.scandir(path)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-gen", required=True)
    parser.add_argument("--sizes", default="1000,10000,50000")
    parser.add_argument("--parameters", type=int, default=20)
    parser.add_argument("--columns", type=int, default=10)
    parser.add_argument("--work", default=None, help="folder for the catalogues and output")
    parser.add_argument("--runs", type=int, default=1, help="runs per size; ranges are printed")
    args = parser.parse_args()

    work = args.work or tempfile.mkdtemp(prefix="tolvane-bench-")
    print(f"{'procedures':>10} {'generate s':>11} {'cp -r s':>8} {'ratio':>6} {'output MB':>10} "
          f"{'files':>7} {'peak MiB':>9} {'check s':>8} {'check MiB':>10} {'again s':>8}")
    try:
        for size in (int(s) for s in args.sizes.split(",")):
            catalogue = os.path.join(work, f"catalogue-{size}.json")
            out = os.path.join(work, f"out-{size}")
            copy = os.path.join(work, f"copy-{size}")
            write_catalogue(catalogue, size, args.parameters, args.columns)
            figures = []
            for _ in range(args.runs):
                for folder in (out, copy):
                    shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(out)
                subprocess.run(["sync"], check=False)
                gen_s, peak = run([args.tolvane_gen, "--from", catalogue, "--all", "--out", out])
                subprocess.run(["sync"], check=False)
                cp_s, _ = run(["cp", "-r", out, copy])
                size_bytes, files = folder_size(out)
                check_s, check_peak = run([args.tolvane_gen, "--from", catalogue, "--all", "--out", out,
                                           "--check"])
                before = folder_identities(out)
                again_s, _ = run([args.tolvane_gen, "--from", catalogue, "--all", "--out", out, "--force"])
                if folder_identities(out) != before:
                    raise SystemExit("generating into the unchanged folder wrote files")
                figures.append((gen_s, cp_s, gen_s / cp_s, peak, check_s, check_peak, again_s))
            span = lambda i, digits: (f"{min(f[i] for f in figures):.{digits}f}" if len(figures) == 1 else
                                      f"{min(f[i] for f in figures):.{digits}f}-"
                                      f"{max(f[i] for f in figures):.{digits}f}")
            print(f"{size:>10} {span(0, 2):>11} {span(1, 2):>8} {span(2, 2):>6} {size_bytes / 1e6:>10.1f} "
                  f"{files:>7} {span(3, 1):>9} {span(4, 2):>8} {span(5, 1):>10} {span(6, 2):>8}", flush=True)
            for folder in (out, copy):
                shutil.rmtree(folder, ignore_errors=True)
            os.remove(catalogue)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
