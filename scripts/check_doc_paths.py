#!/usr/bin/env python3
"""Checks that every source path the documents and the code's comments name exists.

The documents are README.md, docs/*.md and the README.md of every folder; a
path there is a backticked word (a folder's README may name a path from its
own folder).  In the comments of the C++ sources (a
`//` comment, or a line inside a `/* */` block) a path is any word naming a
file of a top-level folder with its extension (`graphics/gr_stream.cpp`).

A word is a path when it starts with one of the repository's
top-level folders and a slash (`settings/data/items.tsv`, `ui/`).  It must
exist in the source tree, or be a file the build generates: a header or
source named as an output of a generator under settings/gen/ or ui/gen/
(`settings/item_ids.h`).  A path with a placeholder (`<...>`, `*`, `...`)
names a family and is not checked.  Prints each missing path as
file:line: path and exits 1 when there is one.

Usage: check_doc_paths.py [SOURCE_DIR]
"""
import argparse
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
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", nargs="?", metavar="SOURCE_DIR", default=".",
                        help="the system's source tree (default: the current folder)")
    source = pathlib.Path(parser.parse_args().source).resolve()
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    # The source folders; a build tree (one that holds a CMakeCache.txt) is
    # the build's output, whose files exist only after a build or the demo.
    folders = {
        p.name
        for p in source.iterdir()
        if p.is_dir() and not p.name.startswith(".") and not (p / "CMakeCache.txt").exists()
    }
    made = generated(source)
    documents = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    documents += sorted(p for folder in folders for p in (source / folder).rglob("README.md"))
    missing = 0

    def check(where: pathlib.Path, number: int, word: str) -> None:
        nonlocal missing
        path = word.rstrip(".,:;)")
        if "/" not in path or path.split("/")[0] not in folders or PLACEHOLDER.search(path):
            return
        if (source / path).exists() or (where.parent / path).exists() or path in made:
            return
        print("%s:%d: %s" % (where.relative_to(source), number, path))
        missing += 1

    for document in documents:
        for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
            for word in BACKTICKED.findall(line):
                check(document, number, word)
    code_path = re.compile(r"(?<![\w/.])((?:%s)/[\w./-]*\w\.(?:cpp|h|tsv|md|py|cmake|sh|txt|ZPD))\b"
                           % "|".join(sorted(map(re.escape, folders))))
    for folder in sorted(folders):
        for code in sorted((source / folder).rglob("*")):
            if code.suffix not in (".cpp", ".h") or not code.is_file():
                continue
            in_block = False
            for number, line in enumerate(code.read_text(encoding="utf-8", errors="replace")
                                          .splitlines(), 1):
                comment = ""
                if in_block or "/*" in line:
                    comment = line if in_block else line[line.index("/*"):]
                    in_block = "*/" not in comment
                if "//" in line:
                    comment += " " + line[line.index("//"):]
                for word in code_path.findall(comment):
                    check(code, number, word)
    if missing:
        print("%d paths named in the documents do not exist" % missing)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
