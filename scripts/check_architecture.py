#!/usr/bin/env python3
"""Checks the layer drawing of docs/architecture.md against the build.

The drawing under "## The layers" names folders (words with a slash) and,
after "->", the libraries and programs they make.  Every folder it names
must be a build unit (a folder whose CMakeLists.txt makes a target or adds
sources to one), every build unit of the system must be named in it (the
tests, fuzz targets and benchmarks aside), and a library named after "->"
must be made by a folder of its line.  Prints each mismatch and exits 1 when
there is one.

Usage: check_architecture.py [SOURCE_DIR]
"""
import pathlib
import re
import sys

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
    return problems


def main() -> int:
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    problems = check(source.resolve())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
