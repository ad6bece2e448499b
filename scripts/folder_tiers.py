#!/usr/bin/env python3
"""Lays out the include folders that keep each folder's own headers out of
the others' reach, from scripts/data/driver_folders.tsv.

Under OUT (build/tiers when the build is configured):

- own/<folder>/<folder> links the whole source folder: only the folder's
  own targets have own/<folder> on their include path;
- offers/<folder>/<folder>/<header> links each header the folder offers, and
  each header of the folder an offered one includes (a header of the
  folder's own that reaches the others only through an offered one);
- reach.cmake sets ZELP_REACH_<folder> (slashes as underscores) to the
  include folders of a folder's targets: its own, and the offers of every
  folder it may include (its below and upward rows, and theirs in turn, as
  an offered header may include one of those).

The include spelling stays "settings/item_access.h": the compiler then finds
an offered header of a folder beneath, and refuses a header of a folder above
or one its folder keeps to itself (tests, fuzz targets and benchmarks keep the
whole tree on their include path).  A quoted include spelled from beside the
including file ("../config/x.h"), which the compiler looks for in the file's
own folder before the include folders, stops the build with its file and
line.  Links are made only where they are
missing or point elsewhere, and links of headers no longer offered are
removed, so that configuring again leaves the rest untouched.  With --counts
it prints, per folder, the headers offered, reached through an offered one,
and kept.

Usage: folder_tiers.py SOURCE_DIR OUT
       folder_tiers.py --counts SOURCE_DIR
"""
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_folders import PLATFORM, beside_includes, folder_of, included, read_table  # noqa: E402


def own_includes(source: pathlib.Path, folder: str, header: str, table) -> list[str]:
    """The headers of folder that folder/header includes."""
    found = []
    for line in (source / folder / header).read_text(encoding="utf-8").splitlines():
        header = included(line)
        if header and folder_of(header, table) == folder:
            name = header[len(folder) + 1:]
            if (source / folder / name).is_file():
                found.append(name)
    return found


def offered_closure(source: pathlib.Path, table, folder: str) -> tuple[set[str], set[str]]:
    """(offered, reached through an offered header) of a folder."""
    offered = {name for name in table.offers.get(folder, {})
               if (source / folder / name).is_file()}
    reached: set[str] = set()
    pending = sorted(offered)
    while pending:
        header = pending.pop()
        for name in own_includes(source, folder, header, table):
            if name not in offered and name not in reached:
                reached.add(name)
                pending.append(name)
    return offered, reached


def reach(table, folder: str) -> list[str]:
    """The folders whose offers a folder's targets see, nearest first: the
    folders beneath it, in turn, then those its own upward rows name.  A
    folder reached upward is not followed further: what the headers of its
    upward rows reach in turn is beneath the including folder or in its own
    rows (scripts/check_folders.py refuses the rest), so neither the set-up's
    upward row nor the folders beneath the message boxes put a unit above
    the core in the core's reach."""
    order: list[str] = []
    pending = [folder]
    while pending:
        current = pending.pop(0)
        for name in sorted(table.below.get(current, set())):
            if name != folder and name not in order:
                order.append(name)
                pending.append(name)
    for name in sorted(target for (user, target) in table.upward if user == folder):
        if name not in order:
            order.append(name)
    return order


def place_link(link: pathlib.Path, target: pathlib.Path) -> None:
    link.parent.mkdir(parents=True, exist_ok=True)
    if link.is_symlink() and os.readlink(link) == str(target):
        return
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(target)


def place_folder(link: pathlib.Path, target: pathlib.Path, relative: str, nested: list[str],
                 wanted: set[pathlib.Path]) -> None:
    """Links the folder target at link, leaving out the folders of the table
    inside it (graphics/jobdecode in graphics/): a link of the whole folder
    where none is, else a folder of links to each of its entries."""
    inside = [name for name in nested if name.startswith(relative + "/")]
    if not inside:
        place_link(link, target)
        wanted.add(link)
        return
    if link.is_symlink() or link.is_file():
        link.unlink()
    link.mkdir(parents=True, exist_ok=True)
    wanted.add(link)
    for entry in sorted(target.iterdir()):
        name = f"{relative}/{entry.name}"
        if name in inside:
            continue
        place_folder(link / entry.name, entry, name, inside, wanted)


def lay_out(source: pathlib.Path, out: pathlib.Path) -> None:
    table = read_table(source / "scripts/data/driver_folders.tsv")
    folders = sorted(table.below) + [PLATFORM]
    wanted: set[pathlib.Path] = set()
    for folder in folders:
        place_folder(out / "own" / folder / folder, source / folder, folder, folders, wanted)
        if folder == PLATFORM:
            continue
        for name in sorted(table.offers.get(folder, {})):
            if not (source / folder / name).is_file():
                continue
            link = out / "offers" / folder / folder / name
            place_link(link, source / folder / name)
            wanted.add(link)
    for link in sorted(out.rglob("*")):
        if link.is_symlink() and link not in wanted and not any(
                parent in wanted and parent.is_symlink() for parent in link.parents):
            link.unlink()
    lines = ["# Made by scripts/folder_tiers.py from scripts/data/driver_folders.tsv."]
    for folder in folders:
        dirs = [out / "own" / folder]
        if folder != PLATFORM:
            dirs += [out / "offers" / name for name in reach(table, folder)]
        variable = "ZELP_REACH_" + folder.replace("/", "_")
        lines.append(f"set({variable} " + " ".join(str(d) for d in dirs) + ")")
    text = "\n".join(lines) + "\n"
    cmake = out / "reach.cmake"
    if not cmake.is_file() or cmake.read_text(encoding="utf-8") != text:
        cmake.write_text(text, encoding="utf-8")


def counts(source: pathlib.Path) -> list[str]:
    table = read_table(source / "scripts/data/driver_folders.tsv")
    lines = []
    for folder in ("settings", "description", "config", "install", "modules", "uicommon",
                   "context"):
        headers = {p.name for p in (source / folder).glob("*.h")}
        offered, reached = offered_closure(source, table, folder)
        kept = headers - offered - reached
        lines.append(f"{folder}/: {len(headers)} headers, offered {len(offered)}, reached "
                     f"through an offered one {len(reached)}, kept {len(kept)}")
    return lines


def main() -> int:
    arguments = sys.argv[1:]
    if arguments and arguments[0] == "--counts":
        print("\n".join(counts(pathlib.Path(arguments[1]).resolve())))
        return 0
    if len(arguments) != 2:
        print(__doc__)
        return 2
    source = pathlib.Path(arguments[0]).resolve()
    # A quoted include is looked for beside the including file before the
    # include folders: "../config/x.h" from graphics/ would compile past
    # the tiers, so the build stops on it here.
    problems = beside_includes(source)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    lay_out(source, pathlib.Path(arguments[1]).resolve())
    return 0


if __name__ == "__main__":
    sys.exit(main())
