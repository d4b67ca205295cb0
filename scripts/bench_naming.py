#!/usr/bin/env python3
"""Times tolvane-gen on one procedure whose result columns (and parameters)
all have the same name, so that every member after the first needs a suffix.

Prints, per column count: the generation time and peak resident memory.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import time


def write_catalogue(path, columns):
    parameters = [{"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4",
                   "odbcType": 4}]
    parameters += [{"name": "@x", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}
                   for _ in range(columns)]
    procedure = {"name": "usp_Wide", "parameters": parameters,
                 "resultColumns": [{"name": "x", "type": "Integer", "size": "4"} for _ in range(columns)]}
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"database": "Bench", "login": "app", "procedures": [procedure]}, out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-gen", required=True)
    parser.add_argument("--sizes", default="10000,40000")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tolvane-bench-naming-")
    print(f"{'columns':>8} {'generate s':>11} {'peak MiB':>9}")
    try:
        for size in (int(s) for s in args.sizes.split(",")):
            catalogue = os.path.join(work, f"wide-{size}.json")
            out = os.path.join(work, f"out-{size}")
            write_catalogue(catalogue, size)
            start = time.perf_counter()
            process = subprocess.Popen([args.tolvane_gen, "--from", catalogue, "--all", "--out", out],
                                       stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(process.pid, 0)
            elapsed = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit(f"tolvane-gen failed with {status}")
            print(f"{size:>8} {elapsed:>11.2f} {usage.ru_maxrss / 1024.0:>9.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
