#!/usr/bin/env python3
"""Checks that every source of the driver's batched targets compiles alone.

A target built in batches (zelp_compile_in_batches) compiles several of its
sources as one translation unit, so a source that uses a name only a
batch-mate's include declares builds today and breaks as soon as a source
added or removed puts it in another batch, or when the batches are turned
off (ZELP_UNITY=OFF).  This check reads the batches the build wrote
(compile_commands.json and the sources each build/**/Unity/unity_*_cxx.cxx
includes) and compiles each source of the libraries and programs (not the
test programs, benchmarks or fuzz targets) on its own with its batch's
flags, syntax only.  A source whose preprocessed text and flags compiled
alone before is not compiled again: the build folder keeps one stamp per
such text (build/sources_alone/).

Prints each source that does not compile alone as "file:line: reason" (the
compiler's first error) and exits 1 when there is one.  With --self-test it
checks two planted sources of one batch instead: the one that leans on its
batch-mate's include is refused, the other is not, and the batch itself
compiles.

Usage: check_sources_alone.py SOURCE_DIR BUILD_DIR [--jobs N]
       check_sources_alone.py --self-test COMPILER
"""
import argparse
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

BATCH = re.compile(r"^unity_\w+_cxx\.cxx$")
BATCH_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
ERROR = re.compile(r"^(.*?:\d+:\d+): (?:fatal )?error: (.*)$", re.M)
# Build folders whose targets are not the driver's: their sources may lean on
# the test fixtures their program batches with them.
OUTSIDE = {"tests", "bench", "fuzz"}
STAMPS = "sources_alone"


def batch_sources(build: pathlib.Path) -> list:
    """(source, directory, flags) of every source of a batched driver target."""
    found = []
    for entry in json.loads((build / "compile_commands.json").read_text(encoding="utf-8")):
        batch = pathlib.Path(entry["directory"], entry["file"])
        if not BATCH.match(batch.name) or "Unity" not in batch.parts:
            continue
        args = entry.get("arguments") or shlex.split(entry["command"])
        output = args[args.index("-o") + 1] if "-o" in args else ""
        if pathlib.Path(output).parts[:1] and pathlib.Path(output).parts[0] in OUTSIDE:
            continue
        flags = []
        skip = False
        for arg in args[1:]:
            if skip:
                skip = False
            elif arg == "-o":
                skip = True
            elif arg != "-c" and pathlib.Path(entry["directory"], arg) != batch:
                flags.append(arg)
        for source in BATCH_INCLUDE.findall(batch.read_text(encoding="utf-8", errors="replace")):
            found.append((source, entry["directory"], [args[0]] + flags))
    return found


def stamp_of(source: str, directory: str, flags: list) -> str:
    """The name of the stamp of the source's preprocessed text and flags."""
    text = subprocess.run(flags + ["-E", source], cwd=directory, capture_output=True)
    digest = hashlib.sha256()
    digest.update("\0".join(flags).encode())
    digest.update(text.stdout)
    digest.update(text.stderr)
    return digest.hexdigest()


def compile_alone(source: str, directory: str, flags: list, stamps: pathlib.Path):
    """(stamp name, finding or None) of one source."""
    stamp = stamp_of(source, directory, flags)
    if (stamps / stamp).exists():
        return stamp, None
    run = subprocess.run(flags + ["-fsyntax-only", source], cwd=directory, capture_output=True,
                         text=True, errors="replace")
    if run.returncode == 0:
        (stamps / stamp).touch()
        return stamp, None
    first = ERROR.search(run.stderr)
    if first is None:
        lines = run.stderr.strip().splitlines() or ["the compiler failed"]
        return stamp, f"{source}: does not compile alone: {lines[0]}"
    return stamp, f"{first.group(1)}: does not compile alone: {first.group(2)}"


def check(build: pathlib.Path, source_dir: pathlib.Path, jobs: int) -> list:
    stamps = build / STAMPS
    stamps.mkdir(exist_ok=True)
    sources = batch_sources(build)
    if not sources:
        return [f"{build}: no batched sources (configure with ZELP_UNITY on and build first)"]
    with ThreadPoolExecutor(max(1, jobs)) as pool:
        results = list(pool.map(lambda s: compile_alone(*s, stamps), sources))
    kept = {stamp for stamp, _ in results}
    for old in stamps.iterdir():
        if old.name not in kept:
            old.unlink()
    findings = []
    for _, finding in results:
        if finding is not None:
            path = finding.split(":", 1)[0]
            try:
                finding = str(pathlib.Path(path).resolve().relative_to(source_dir.resolve())) + \
                    finding[len(path):]
            except ValueError:
                pass
            findings.append(finding)
    return sorted(findings)


SELF_TEST_SOURCES = {
    "names.cpp": "#include <string>\n\nstd::string Name() { return \"a\"; }\n",
    "leans.cpp": "// uses std::string, declared only by its batch-mate's include\n"
                 "std::size_t Length(const std::string& s) { return s.size(); }\n",
}


def self_test(compiler: str) -> int:
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        unit = root / "lib" / "CMakeFiles" / "lib.dir" / "Unity"
        unit.mkdir(parents=True)
        for name, text in SELF_TEST_SOURCES.items():
            (root / name).write_text(text)
        batch = unit / "unity_0_cxx.cxx"
        batch.write_text("".join(f'#include "{root / name}"\n' for name in SELF_TEST_SOURCES))
        # A test program's batch is not the driver's: its lean is let be.
        tests_unit = root / "tests" / "CMakeFiles" / "t.dir" / "Unity"
        tests_unit.mkdir(parents=True)
        (tests_unit / "unity_0_cxx.cxx").write_text(f'#include "{root / "leans.cpp"}"\n')
        entries = [
            {"directory": str(root), "file": str(batch),
             "command": f"{compiler} -std=c++20 -o lib/CMakeFiles/lib.dir/Unity/unity_0_cxx.cxx.o "
                        f"-c {batch}"},
            {"directory": str(root), "file": str(tests_unit / "unity_0_cxx.cxx"),
             "command": f"{compiler} -std=c++20 -o tests/CMakeFiles/t.dir/Unity/unity_0_cxx.cxx.o "
                        f"-c {tests_unit / 'unity_0_cxx.cxx'}"},
        ]
        (root / "compile_commands.json").write_text(json.dumps(entries))
        whole = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", str(batch)],
                               capture_output=True, text=True)
        if whole.returncode != 0:
            faults.append("the planted batch does not compile as a whole: " + whole.stderr)
        found = check(root, root, 2)
        if len(found) != 1 or not found[0].startswith("leans.cpp:2:"):
            faults.append(f"expected leans.cpp:2 refused alone, found {found}")
        # Once it includes what it uses it passes, and both keep a stamp
        # that spares the next run their compile.
        (root / "leans.cpp").write_text("#include <string>\n" + SELF_TEST_SOURCES["leans.cpp"])
        found = check(root, root, 2)
        if found:
            faults.append(f"expected nothing refused once leans.cpp includes <string>, found {found}")
        if len(list((root / STAMPS).iterdir())) != 2:
            faults.append("expected a stamp for each source that compiled alone")
        (root / "leans.cpp").write_text(SELF_TEST_SOURCES["leans.cpp"])
        found = check(root, root, 2)
        if len(found) != 1:
            faults.append(f"a stamp of the fixed text spared the broken one: {found}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def main() -> int:
    if len(sys.argv) == 3 and sys.argv[1] == "--self-test":
        return self_test(sys.argv[2])
    parser = argparse.ArgumentParser(
        description="Compiles each source of the driver's batched targets alone.")
    parser.add_argument("source_dir", metavar="SOURCE_DIR", type=pathlib.Path)
    parser.add_argument("build_dir", metavar="BUILD_DIR", type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()
    if not (args.build_dir / "compile_commands.json").is_file():
        print(f"{args.build_dir}: no compile_commands.json")
        return 1
    findings = check(args.build_dir, args.source_dir, args.jobs)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
