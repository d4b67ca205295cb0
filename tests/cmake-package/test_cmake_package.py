#!/usr/bin/env python3
"""The CMake package as a build uses it, with Make and with Ninja.

Installs tolvane-gen's component into a scratch prefix, configures the
project in project/ against it (the snapshot is examples/sample-catalogue.json)
and checks, by the identity of every object file and of the witness:
  - the first build generates and compiles every wrapper;
  - building again does no work;
  - regenerating from the same snapshot (newer, same bytes) recompiles nothing;
  - changing one procedure in the snapshot recompiles only its wrapper;
  - a procedure removed from the snapshot loses its wrappers, and the build
    configures again by itself and still succeeds.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

GENERATORS = [("Unix Makefiles", "make"), ("Ninja", "ninja")]


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}")
    return result.stdout


def objects(build):
    """Each object file of the wrappers' library and its identity (inode, time in ns)."""
    found = {}
    for folder, _, names in os.walk(build):
        for name in names:
            if name.endswith(".cpp.o"):
                st = os.stat(os.path.join(folder, name))
                found[name[: -len(".cpp.o")]] = (st.st_ino, st.st_mtime_ns)
    return found


def newer_than(path, reference):
    """Gives `path` a time after `reference`'s without waiting for the clock."""
    later = os.stat(reference).st_mtime_ns + 1_000_000_000
    os.utime(path, ns=(later, later))


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, condition, what, detail=""):
        if not condition:
            self.count += 1
            print(f"FAIL: {what}" + (f"\n{detail}" if detail else ""), file=sys.stderr)


def exercise(generator, tool, work, prefix, source, runtime, catalogue, failures):
    label = generator
    src = os.path.join(work, tool, "src")
    build = os.path.join(work, tool, "build")
    shutil.copytree(source, src)
    snapshot = os.path.join(src, "db", "sales-snapshot.json")
    shutil.copyfile(catalogue, snapshot)
    run(["cmake", "-S", src, "-B", build, "-G", generator, f"-DCMAKE_PREFIX_PATH={prefix}",
         f"-DRUNTIME_INCLUDE_DIR={runtime}"])
    build_command = ["cmake", "--build", build]
    witness = os.path.join(build, "sales_wrappers-wrappers.witness")
    wrappers = os.path.join(build, "tolvane", "sales_wrappers")

    run(build_command)
    first = objects(build)
    expected = {"OrderTotals", "usp_GetCustomer", "usp_AddOrder", "usp_UpdateStock", "usp_ListProducts",
                "usp_FindCustomers", "usp_Ping"}
    failures.check(set(first) == expected, f"{label}: the first build compiles each wrapper",
                   f"objects: {sorted(first)}")
    failures.check(sorted(os.listdir(wrappers)) == sorted([n + ".h" for n in expected] + [n + ".cpp" for n in expected]),
                   f"{label}: the wrappers of the project's choice are generated", str(sorted(os.listdir(wrappers))))

    witnessed = os.stat(witness).st_mtime_ns
    again = run(build_command)
    failures.check(objects(build) == first and os.stat(witness).st_mtime_ns == witnessed,
                   f"{label}: building again does no work", again)
    if tool == "ninja":
        failures.check("no work to do" in again, f"{label}: ninja has no work to do", again)

    newer_than(snapshot, witness)
    regenerated = run(build_command)
    failures.check(os.stat(witness).st_mtime_ns != witnessed, f"{label}: a newer snapshot runs the generator",
                   regenerated)
    failures.check(objects(build) == first, f"{label}: regenerating from the same snapshot recompiles nothing",
                   regenerated)

    with open(snapshot, encoding="utf-8") as f:
        data = json.load(f)
    for procedure in data["procedures"]:
        if procedure["name"] == "usp_GetCustomer":
            procedure["parameters"][1]["name"] = "@CustomerNumber"
    with open(snapshot, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2)
    newer_than(snapshot, witness)
    changed = run(build_command)
    after = objects(build)
    recompiled = {name for name in after if after[name] != first.get(name)}
    failures.check(recompiled == {"usp_GetCustomer"}, f"{label}: one procedure changed recompiles only its wrapper",
                   f"recompiled: {sorted(recompiled)}\n{changed}")

    data["procedures"] = [p for p in data["procedures"] if p["name"] != "usp_Ping"]
    with open(snapshot, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2)
    newer_than(snapshot, witness)
    removed = run(build_command)
    failures.check(not any(n.startswith("usp_Ping.") for n in os.listdir(wrappers)),
                   f"{label}: a procedure removed from the snapshot loses its wrappers", removed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tolvane-build", required=True, help="the build folder of Tolvane")
    parser.add_argument("--source", required=True, help="the repository")
    args = parser.parse_args()
    args.source = os.path.abspath(args.source)
    args.tolvane_build = os.path.abspath(args.tolvane_build)
    for _, tool in GENERATORS:
        if shutil.which(tool) is None:
            print(f"FAIL: {tool} is not installed (scripts/setup installs it)", file=sys.stderr)
            return 1
    failures = Failures()
    work = tempfile.mkdtemp(prefix="tolvane-cmake-package-")
    try:
        prefix = os.path.join(work, "prefix")
        run(["cmake", "--install", args.tolvane_build, "--prefix", prefix, "--component", "cli"])
        here = os.path.dirname(os.path.abspath(__file__))
        for generator, tool in GENERATORS:
            exercise(generator, tool, work, prefix, os.path.join(here, "project"),
                     os.path.join(args.source, "tests", "generator", "runtime"),
                     os.path.join(args.source, "examples", "sample-catalogue.json"), failures)
    except AssertionError as e:
        print(f"FAIL: {e}", file=sys.stderr)
        failures.count += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures.count:
        return 1
    print("the CMake package builds with Make and Ninja, and rebuilds only what changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
