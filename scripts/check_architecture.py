#!/usr/bin/env python3
"""Checks the layer drawing of docs/architecture.md against the build.

The drawing under "## The layers" names folders (words with a slash) and,
after "->", the libraries and programs they make.  Every folder it names
must be a build unit (a folder whose CMakeLists.txt makes a target or adds
sources to one), every build unit of the system must be named in it (the
tests, fuzz targets and benchmarks aside), and a library named after "->"
must be made by a folder of its line.  The drawing is the layer order, top
first: a folder the table of scripts/data/driver_folders.tsv lets another
include is drawn on that folder's line or below it, and a target of the
build that links another of a second library is drawn above it.  Prints
each mismatch and exits 1 when there is one.

Usage: check_architecture.py [SOURCE_DIR]
       check_architecture.py --self-test SOURCE_DIR  (plants each fault in a copy)
"""
import argparse
import pathlib
import re
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_folders  # noqa: E402

OUTSIDE = ("tests", "fuzz", "bench", "build")
MAKES = re.compile(r"\b(?:add_library|add_executable|zelp_settings_unit)\(\s*([\w${}]+)")
ADDS = re.compile(r"\btarget_sources\(")
FOREACH = re.compile(r"\bforeach\(\s*\w+\s+([^)]*)\)")
LIBRARY = re.compile(r"^lib(\w+)\.(?:so|a)$")


def drawing(text: str) -> list[tuple[int, str]]:
    lines = text.splitlines()
    start = lines.index("## The layers")
    fence = [n for n in range(start, len(lines)) if lines[n].startswith("```")][:2]
    return [(n + 1, lines[n]) for n in range(fence[0] + 1, fence[1])]


def targets_of(cmake: pathlib.Path) -> set[str]:
    text = cmake.read_text(encoding="utf-8")
    names = {name for name in MAKES.findall(text) if "$" not in name}
    if any("$" in name for name in MAKES.findall(text)):
        for listed in FOREACH.findall(text):
            names.update(listed.split())
    return names


def build_units(source: pathlib.Path) -> dict[str, set[str]]:
    units = {}
    for cmake in sorted(source.rglob("CMakeLists.txt")):
        rel = cmake.parent.relative_to(source)
        if not rel.parts or rel.parts[0] in OUTSIDE or rel.parts[0].startswith("build"):
            continue
        text = cmake.read_text(encoding="utf-8")
        if MAKES.search(text) or ADDS.search(text):
            units[rel.as_posix()] = targets_of(cmake)
    return units


def check(source: pathlib.Path) -> list[str]:
    doc = source / "docs" / "architecture.md"
    units = build_units(source)
    problems = []
    named: set[str] = set()
    for number, line in drawing(doc.read_text(encoding="utf-8")):
        drawn, _, made = line.partition("->")
        folders = []
        for word in drawn.replace("(", " ").replace(")", " ").replace(",", " ").split():
            if "/" not in word or "." in word:
                continue
            folder = word.rstrip("/")
            folders.append(folder)
            named.add(folder)
            if folder not in units:
                what = "no build unit" if (source / folder).is_dir() else "no such folder"
                problems.append(f"docs/architecture.md:{number}: {folder}/ is named, but has {what}")
        if not made.strip() or not folders:
            continue
        made_by_line = set().union(*(units.get(folder, set()) for folder in folders))
        for word in made.split("(")[0].replace(",", " ").split():
            library = LIBRARY.match(word)
            target = library.group(1) if library else word
            if target not in made_by_line:
                problems.append(f"docs/architecture.md:{number}: {word} is drawn from "
                                f"{', '.join(folders)}, which make no target {target}")
    for folder in sorted(set(units) - named):
        problems.append(f"{folder}/CMakeLists.txt: a build unit the drawing of "
                        "docs/architecture.md does not name")
    return problems + check_order(source, drawn_lines(doc.read_text(encoding="utf-8")))


def drawn_lines(text: str) -> dict[str, int]:
    """The line of the drawing each folder is named on."""
    lines = {}
    for number, line in drawing(text):
        drawn = line.partition("->")[0]
        for word in drawn.replace("(", " ").replace(")", " ").replace(",", " ").split():
            if "/" in word and "." not in word:
                lines.setdefault(word.rstrip("/"), number)
    return lines


def check_order(source: pathlib.Path, lines: dict[str, int]) -> list[str]:
    table = check_folders.read_table(source / "scripts/data/driver_folders.tsv")
    problems = []
    for folder, below in table.below.items():
        for other in sorted(below):
            if folder in lines and other in lines and lines[other] < lines[folder]:
                problems.append(f"docs/architecture.md:{lines[other]}: {other}/ is drawn above "
                                f"{folder}/ (line {lines[folder]}), which includes it")
    made, edges = check_folders.links(source)
    for target, other, rel, _ in edges:
        if target not in made or other not in made:
            continue
        mine, theirs = made[target], made[other]
        if table.library(mine) == table.library(theirs):
            continue
        line_of = {folder: lines.get(folder) for folder in (mine, theirs)}
        for folder in (mine, theirs):
            parts = folder.split("/")
            while line_of[folder] is None and len(parts) > 1:
                parts = parts[:-1]
                line_of[folder] = lines.get("/".join(parts))
        if None in line_of.values():
            continue
        if line_of[theirs] < line_of[mine]:
            problems.append(f"docs/architecture.md:{line_of[theirs]}: {other} ({theirs}/) is "
                            f"drawn above {target} ({mine}/, line {line_of[mine]}), "
                            f"which links it ({rel})")
    return problems


# Each fault planted in a copy: (file, what is done to its text, what the
# check must say).
PLANTS = [
    ("docs/architecture.md",
     lambda text: text.replace("uicommon/ (strings, message", "settings/ (strings, message", 1)
     .replace("settings/ (items, context ", "uicommon/ (items, context ", 1),
     "settings/ is drawn above uicommon/"),
    ("settings/CMakeLists.txt",
     lambda text: text + "target_link_libraries(zelpsettings PUBLIC zelpui)\n",
     "zelpui (ui/) is drawn above zelpsettings (settings/"),
    ("docs/architecture.md",
     lambda text: text.replace("  the job stream reader (host, tests)  graphics/jobdecode",
                               "  the job stream reader (host, tests)  graphics/jobdecodes", 1),
     "graphics/jobdecodes/ is named, but has no such folder"),
]


def self_test(source: pathlib.Path) -> int:
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch)
        for path in source.rglob("*"):
            rel = path.relative_to(source)
            if rel.parts[0].startswith("build") or rel.parts[0] == ".git":
                continue
            if path.is_dir():
                (copy / rel).mkdir(parents=True, exist_ok=True)
            elif path.name == "CMakeLists.txt" or path.suffix == ".cmake" or rel.as_posix() in (
                    "docs/architecture.md", "scripts/data/driver_folders.tsv"):
                (copy / rel).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(path, copy / rel)
        if check(copy):
            print("self-test: the unplanted copy does not pass:\n" + "\n".join(check(copy)))
            return 1
        for file, plant, expected in PLANTS:
            original = (copy / file).read_text(encoding="utf-8")
            (copy / file).write_text(plant(original), encoding="utf-8")
            found = check(copy)
            if not any(expected in problem for problem in found):
                print(f"self-test: the fault planted in {file} was not refused with "
                      f"{expected!r}; the check said {found}")
                failed += 1
            (copy / file).write_text(original, encoding="utf-8")
    print(f"self-test: {len(PLANTS)} planted faults, {failed} passed unseen")
    return 1 if failed else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--self-test", action="store_true",
                        help="plant each kind of fault in a copy of the tree and see it refused")
    parser.add_argument("source", nargs="?", metavar="SOURCE_DIR",
                        default=str(pathlib.Path(__file__).parent.parent),
                        help="the system's source tree (default: the one holding this script)")
    arguments = parser.parse_args()
    source = pathlib.Path(arguments.source).resolve()
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    if arguments.self_test:
        return self_test(source)
    problems = check(source)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
