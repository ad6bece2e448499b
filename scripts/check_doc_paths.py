#!/usr/bin/env python3
"""Checks that every source path README.md and docs/ name in backticks exists.

A backticked word is a path when it starts with one of the repository's
top-level folders and a slash (`settings/data/items.tsv`, `ui/`).  It must
exist in the source tree, or be a file the build generates: a header or
source named as an output of a generator under settings/gen/ or ui/gen/
(`settings/item_ids.h`).  A path with a placeholder (`<...>`, `*`, `...`)
names a family and is not checked.  Prints each missing path as
file:line: path and exits 1 when there is one.

Usage: check_doc_paths.py [SOURCE_DIR]
"""
import pathlib
import re
import sys

BACKTICKED = re.compile(r"`([^`\s]+)`")
PLACEHOLDER = re.compile(r"[<>*{}]|\.\.\.|\bNAME\b|\bN\b")


def generated(source: pathlib.Path) -> set[str]:
    """Outputs named by the generators' CMake rules, relative to their folder."""
    names = set()
    for rule in list(source.glob("*/gen/*.cmake")) + list(source.glob("*/gen/*.py")):
        text = rule.read_text(encoding="utf-8", errors="replace")
        for match in re.finditer(r"(?:generated/)?([a-z]+/[\w/]+\.(?:h|cpp))", text):
            names.add(match.group(1))
        for match in re.finditer(r"\b([\w]+\.(?:h|cpp))\b", text):
            names.add(rule.parent.parent.name + "/" + match.group(1))
    return names


def main() -> int:
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    folders = {p.name for p in source.iterdir() if p.is_dir() and not p.name.startswith(".")}
    made = generated(source)
    documents = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    missing = 0
    for document in documents:
        for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
            for word in BACKTICKED.findall(line):
                path = word.rstrip(".,:;")
                if "/" not in path or path.split("/")[0] not in folders or PLACEHOLDER.search(path):
                    continue
                if (source / path).exists() or path in made:
                    continue
                print("%s:%d: %s" % (document.relative_to(source), number, path))
                missing += 1
    if missing:
        print("%d paths named in the documents do not exist" % missing)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
