#!/usr/bin/env python3
"""Checks the driver's folders against their layer order.

Each driver folder is one build unit.  scripts/data/driver_folders.tsv names,
bottom first, which folders each one may include ("below" rows) and the
upward includes that remain, each with its reason ("upward" rows).  A source
may include the headers of its own folder, of the platform and of the folders
of its row.  Prints every offending include as "file:line: reason", every
folder without a row and every upward row no include needs, and exits 1 when
there is one.

Usage: check_folders.py [SOURCE_DIR [TABLE]]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Folders of the driver's sources; everything else (the platform, the host,
# the companions, tests, fuzz targets and benchmarks) is outside the table.
DRIVER_TOPS = ("settings", "description", "config", "install", "modules", "uicommon", "ui",
               "moduledialogs", "graphics", "api")
EVERYONE_MAY_INCLUDE = {"platform"}


class TableError(Exception):
    pass


def read_table(path: pathlib.Path):
    below: dict[str, set[str]] = {}
    upward: dict[tuple[str, str], int] = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != 4 or not all(cell.strip() for cell in cells):
            raise TableError(f"{path}:{number}: a row needs four cells (kind, folder, includes, "
                             f"reason), this one has {len(cells)}")
        kind, folder, includes, _reason = cells
        names = set() if includes == "-" else set(includes.split())
        if kind == "below":
            if folder in below:
                raise TableError(f"{path}:{number}: a second below row of {folder}")
            for name in names:
                if name not in below:
                    raise TableError(f"{path}:{number}: {folder} may include {name}, "
                                     "which has no row above this one")
            below[folder] = names
        elif kind == "upward":
            if folder not in below or len(names) != 1 or next(iter(names)) not in below:
                raise TableError(f"{path}:{number}: an upward row names one folder of a below "
                                 "row and one other")
            upward[(folder, next(iter(names)))] = number
        else:
            raise TableError(f"{path}:{number}: unknown kind {kind!r} (below or upward)")
    return below, upward


def folder_of(relative: str, below: dict[str, set[str]]) -> str:
    """The table's folder of a file or include path: its deepest listed folder."""
    parts = relative.split("/")[:-1]
    for depth in range(len(parts), 0, -1):
        candidate = "/".join(parts[:depth])
        if candidate in below:
            return candidate
    return "/".join(parts)


def check(source: pathlib.Path, table: pathlib.Path) -> list[str]:
    below, upward = read_table(table)
    problems = []
    used: set[tuple[str, str]] = set()
    for top in DRIVER_TOPS:
        for path in sorted((source / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(source).as_posix()
            folder = folder_of(rel, below)
            if folder not in below:
                problems.append(f"{rel}: the folder {folder} has no row in {table.name}")
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = folder_of(match.group(1), below)
                top_of_target = match.group(1).split("/")[0]
                if target == folder or top_of_target in EVERYONE_MAY_INCLUDE:
                    continue
                if target not in below:
                    problems.append(f"{rel}:{number}: includes \"{match.group(1)}\" of {target}, "
                                    "which is no driver folder")
                elif target in below[folder]:
                    continue
                elif (folder, target) in upward:
                    used.add((folder, target))
                else:
                    problems.append(f"{rel}:{number}: {folder} includes \"{match.group(1)}\" of "
                                    f"{target}, which is not below it")
    for edge, number in sorted(upward.items(), key=lambda item: item[1]):
        if edge not in used:
            problems.append(f"{table}:{number}: no include of {edge[0]} needs {edge[1]} any more; "
                            "drop the row")
    return problems


def main() -> int:
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    source = source.resolve()
    table = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else source / "scripts/data/driver_folders.tsv"
    try:
        problems = check(source, table)
    except TableError as error:
        print(error)
        return 1
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
