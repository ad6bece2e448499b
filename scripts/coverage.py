#!/usr/bin/env python3
"""Lines and functions of the driver's code that no test reaches, per folder.

Reads the counts a coverage build's test run left (`make coverage`: every
object's .gcno beside the .gcda its run wrote) through gcov's JSON output and
sums them per folder of the source tree: a line counts once however many
objects compile it (a header's inline code, a source built into two
libraries), reached when any of them ran it; a function likewise, by its file
and first line.  An object no test ran counts all its lines unreached.  The
tests, fuzz targets and benchmarks themselves are left out, and so is what the
build generates.

usage: coverage.py SOURCE_DIR BUILD_DIR [--files N] [--jobs N]
"""
import argparse
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Folders that hold no driver code: what their lines reach is not a figure.
LEFT_OUT = {"tests", "fuzz", "bench", "build", "scripts"}
# The platform's rooms are folders of their own in the figure.
SPLIT = {"platform", "companions"}


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="coverage.py",
        description="Lines and functions no test reaches, per folder, from a coverage build.")
    parser.add_argument("source_dir", metavar="SOURCE_DIR")
    parser.add_argument("build_dir", metavar="BUILD_DIR")
    parser.add_argument("--files", type=int, default=0, metavar="N",
                        help="also list the N files with the most unreached lines")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, metavar="N")
    return parser.parse_args(argv)


def gcov_documents(note):
    """The JSON documents gcov writes for one object's notes file."""
    stem = note[: -len(".gcno")]
    run = subprocess.run(["gcov", "--json-format", "--stdout", stem + ".gcda"],
                         cwd=os.path.dirname(note), capture_output=True, text=True)
    documents = []
    for line in run.stdout.splitlines():
        line = line.strip()
        if line.startswith("{"):
            documents.append(json.loads(line))
    return documents


def folder_of(relative):
    parts = relative.split("/")
    if len(parts) > 2 and parts[0] in SPLIT:
        return parts[0] + "/" + parts[1]
    return parts[0] if len(parts) > 1 else "."


def main(argv):
    args = parse_args(argv)
    source = os.path.realpath(args.source_dir)
    build = os.path.realpath(args.build_dir)
    for folder in (source, build):
        if not os.path.isdir(folder):
            print(f"coverage.py: {folder} is not a folder", file=sys.stderr)
            return 2
    notes = []
    for root, _, files in os.walk(build):
        notes += [os.path.join(root, f) for f in files if f.endswith(".gcno")]
    if not notes:
        print(f"coverage.py: no .gcno file under {build}: build with the coverage preset",
              file=sys.stderr)
        return 2
    lines = {}      # file -> {line: reached}
    functions = {}  # file -> {(first line, name): reached}
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for documents in pool.map(gcov_documents, notes):
            for document in documents:
                cwd = document.get("current_working_directory", "")
                for entry in document["files"]:
                    path = os.path.realpath(os.path.join(cwd, entry["file"]))
                    if not path.startswith(source + os.sep) or path.startswith(build + os.sep):
                        continue
                    relative = os.path.relpath(path, source)
                    if relative.split("/")[0] in LEFT_OUT:
                        continue
                    seen = lines.setdefault(relative, {})
                    for line in entry["lines"]:
                        number = line["line_number"]
                        seen[number] = seen.get(number, False) or line["count"] > 0
                    named = functions.setdefault(relative, {})
                    for function in entry["functions"]:
                        key = (function["start_line"], function.get("demangled_name", function["name"]))
                        named[key] = named.get(key, False) or function["execution_count"] > 0
    totals = {}
    for relative, seen in lines.items():
        t = totals.setdefault(folder_of(relative), [0, 0, 0, 0])
        t[0] += len(seen)
        t[1] += sum(1 for reached in seen.values() if not reached)
        named = functions.get(relative, {})
        t[2] += len(named)
        t[3] += sum(1 for reached in named.values() if not reached)
    print(f"{'folder':<24}{'lines':>9}{'unreached':>11}{'%':>7}"
          f"{'functions':>11}{'unreached':>11}{'%':>7}")
    grand = [0, 0, 0, 0]
    for folder in sorted(totals):
        t = totals[folder]
        grand = [a + b for a, b in zip(grand, t)]
        print(row(folder, t))
    print(row("all", grand))
    if args.files:
        print()
        print("files with the most unreached lines:")
        ranked = sorted(lines.items(), key=lambda kv: -sum(1 for r in kv[1].values() if not r))
        for relative, seen in ranked[: args.files]:
            missed = sum(1 for r in seen.values() if not r)
            print(f"  {missed:>6} of {len(seen):>6}  {relative}")
    return 0


def row(name, t):
    def share(part, whole):
        return f"{100.0 * part / whole:6.1f}" if whole else "     -"
    return (f"{name:<24}{t[0]:>9}{t[1]:>11}{share(t[1], t[0]):>7}"
            f"{t[2]:>11}{t[3]:>11}{share(t[3], t[2]):>7}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
