#!/usr/bin/env python3
"""Checks that every C++ source of the system is compiled by some target.

A folder's build unit takes its sources by a glob of its own folder, so a
source put in a sub-folder that no CMakeLists.txt names would never be
built, and its tests would pass without it.  This check reads what the
build compiles (compile_commands.json, and the sources each batch file of a
unity build includes) and refuses every .cpp under the source folders that
is not among them.  The fuzz targets are built only with ZELP_FUZZ and are
left out.  Prints each source no target builds and exits 1 when there is one.

Usage: check_built_sources.py SOURCE_DIR BUILD_DIR
       check_built_sources.py --self-test SOURCE_DIR BUILD_DIR  (a source left out is refused)
"""
import json
import argparse
import pathlib
import re
import sys

OUTSIDE = {"fuzz", "docs", "data", "scripts", "cmake"}
INCLUDE = re.compile(r'^#include\s+"([^"]+)"', re.M)


def compiled(build: pathlib.Path) -> set:
    built = set()
    for entry in json.loads((build / "compile_commands.json").read_text(encoding="utf-8")):
        path = pathlib.Path(entry["directory"], entry["file"]).resolve()
        if path.suffix == ".cxx" and "Unity" in path.parts:
            for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                built.add(pathlib.Path(included).resolve())
        else:
            built.add(path)
    return built


def sources(source: pathlib.Path, build: pathlib.Path) -> list:
    found = []
    for path in sorted(source.rglob("*.cpp")):
        relative = path.relative_to(source)
        top = relative.parts[0]
        if top in OUTSIDE or top.startswith(".") or top.startswith("build"):
            continue
        if build.resolve() in path.resolve().parents:
            continue
        found.append(path.resolve())
    return found


def unbuilt(source: pathlib.Path, build: pathlib.Path, built: set) -> list:
    return [p for p in sources(source, build) if p not in built]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--self-test", action="store_true",
                        help="leave one compiled source out of the build's list and see it refused")
    parser.add_argument("source", metavar="SOURCE_DIR", help="the system's source tree")
    parser.add_argument("build", metavar="BUILD_DIR", help="its configured build tree")
    arguments = parser.parse_args()
    source, build = pathlib.Path(arguments.source).resolve(), pathlib.Path(arguments.build).resolve()
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    if not build.is_dir():
        parser.error(f"{build} is not a folder (BUILD_DIR is a configured build tree)")
    if arguments.self_test:
        # A source of a sub-folder that no target compiled is refused, and
        # only it.
        planted = source / "graphics" / "jobdecode" / "job_decode.cpp"
        built = compiled(build)
        if planted not in built or unbuilt(source, build, built):
            print("the build does not compile every source to begin with")
            return 1
        return 0 if unbuilt(source, build, built - {planted}) == [planted] else 1
    missing = unbuilt(source, build, compiled(build))
    for path in missing:
        print("%s: no target compiles it" % path.relative_to(source))
    if missing:
        print("%d sources no target builds" % len(missing))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
