#!/usr/bin/env python3
"""Checks the platform's rooms against their order.

The platform layer lives in rooms, each standing in for one subsystem, and a
room may include the headers of its own room and of the rooms beneath it, never
those of a room above it nor any header from outside the platform.  Prints
every offending include as "file:line: reason" and exits 1 when there is one.
A source or header of a room stays within ROOM_FILE_LINES lines: the rooms
were split by facet to keep each file one a person reads through.

Usage: check_rooms.py [SOURCE_DIR]
"""
import argparse
import pathlib
import re
import sys

# Bottom first: every room stands on the ones listed before it.
ROOMS = ["kernel", "registry", "spooler", "gdi", "resources", "user"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Lines a file of a room keeps within; a longer one is split by facet.
ROOM_FILE_LINES = 950


def check(source: pathlib.Path) -> list[str]:
    platform = source / "platform"
    problems = []
    found = {p.name for p in platform.iterdir() if p.is_dir()}
    for extra in sorted(found - set(ROOMS)):
        problems.append(f"platform/{extra}: a folder that is not one of the rooms {', '.join(ROOMS)}")
    for path in sorted(platform.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(source)
        if len(rel.parts) < 3:
            problems.append(f"{rel}: a source outside the rooms")
            continue
        room = rel.parts[1]
        if room not in ROOMS:
            continue
        rank = ROOMS.index(room)
        lines = path.read_text(encoding="utf-8").splitlines()
        if len(lines) > ROOM_FILE_LINES:
            problems.append(f"{rel}: {len(lines)} lines, past the {ROOM_FILE_LINES} a file of a "
                            "room keeps: split it by facet (object-then-facet names)")
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1).split("/")
            if len(target) < 3 or target[0] != "platform":
                problems.append(f"{rel}:{number}: includes \"{match.group(1)}\", "
                                "which is not a header of the platform's rooms")
            elif target[1] not in ROOMS:
                problems.append(f"{rel}:{number}: includes \"{match.group(1)}\" of no known room")
            elif ROOMS.index(target[1]) > rank:
                problems.append(f"{rel}:{number}: the {room} room includes \"{match.group(1)}\" "
                                f"of the {target[1]} room above it")
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", nargs="?", metavar="SOURCE_DIR",
                        default=str(pathlib.Path(__file__).parent.parent),
                        help="the system's source tree (default: the one holding this script)")
    source = pathlib.Path(parser.parse_args().source).resolve()
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    problems = check(source)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
