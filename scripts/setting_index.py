#!/usr/bin/env python3
"""One record per setting, and the tests that cover it.

A setting's facts are split over the tables of settings/data/ (its item,
symbols, controls, value map, allowed values, pictures), the command table of
description/data/ (its keyword) and the sample descriptions (the job words its
options send).  This script joins them by the setting's name, the item's name
of items.tsv, into one record, and finds the tests that name the setting by
any of its names: the item's name, a symbol's name, a control id played by a
sheet script ("set 2086 1"), a job word ("@PJL SET BINDING=") or the keyword.

  setting_index.py [--source DIR] index [--out FILE]
      writes the index, one setting a line (tab-separated columns).
  setting_index.py [--source DIR] tests NAME [--build DIR]
      the record of the setting NAME (any of its names: zdmFuncSelectDuplex,
      ZPD_IDC_EDIT_CHOICE_DUPLEX, 2086 or BINDING), the tests that cover it
      and the commands that run only them (each test program with a
      googletest filter).
  setting_index.py [--source DIR] check
      for every setting of the sample descriptions: a record, and commands
      whose filters name tests the sources define.  Exits 1 on a setting it
      cannot answer for.
"""
import argparse
import fnmatch
import pathlib
import re
import sys
from collections import defaultdict

SAMPLES = ("data/sample/ZLP186.ZPD", "data/sample-color/ZLP186C.ZPD")
COLUMNS = ("setting", "item", "alias", "symbols", "controls", "value_map", "allowed", "keyword",
           "job_words", "pictures")
SCRIPT_VERB = r"(?:set|select|click|check|expect|type|press|pick|clear)"


def rows(path: pathlib.Path):
    """The rows of a tab-separated table: comments and blank lines left out,
    the first row the header."""
    header = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if header is None:
            header = cells
            continue
        yield dict(zip(header, cells))


def description_nodes(source: pathlib.Path) -> dict:
    """Job words of each node of the sample descriptions: the word of every
    "@PJL SET WORD=" or "@PJL SET WORD =" its options or affix send."""
    words = defaultdict(set)
    node_line = re.compile(r'^\*(?:OptionCommand|(ZPD_\w+)[^:]*):\s*(.*)$')
    for sample in SAMPLES:
        current = None
        for line in (source / sample).read_text(encoding="latin-1").splitlines():
            opened = re.match(r"^\*OpenUI \*(\w+):", line)
            if opened:
                current = opened.group(1)
                words[current]
                continue
            if line.startswith("*CloseUI"):
                current = None
                continue
            m = node_line.match(line)
            if not m:
                continue
            node = m.group(1) or current
            if node is None:
                continue
            for word in re.findall(r"@PJL SET (\w+)\s*=", m.group(2)):
                words[node].add(word)
    return words


def build(source: pathlib.Path) -> dict:
    data = source / "settings" / "data"
    records = {}
    by_id = {}
    for row in rows(data / "items.tsv"):
        name = row["name"] if row["name"] != "-" else row["alias"]
        record = {c: [] for c in COLUMNS}
        record.update(setting=name, item=row["id"], alias=row["alias"] if row["alias"] != "-" else "")
        records[name] = record
        by_id[row["id"]] = record
    symbol_names = {}
    for row in rows(data / "symbols.tsv"):
        symbol_names[row["number"]] = row["name"]
        if row.get("item") and row["item"] in by_id and row["kind"] == "item":
            by_id[row["item"]]["symbols"].append(row["name"])
    for row in rows(data / "item_symbols.tsv"):
        if row["item"] in by_id and row["name"] not in by_id[row["item"]]["symbols"]:
            by_id[row["item"]]["symbols"].append(row["name"])
    for row in rows(data / "control_bindings.tsv"):
        name = symbol_names.get(row["symbol"])
        if row["item"] in by_id and name and name not in by_id[row["item"]]["symbols"]:
            by_id[row["item"]]["symbols"].append(name)
    # A setting's own ZPD_ name (ZPD_zdmFuncSelectDuplex) is a symbol too.
    for name, record in records.items():
        own = "ZPD_" + name
        if own in symbol_names.values() and own not in record["symbols"]:
            record["symbols"].append(own)
    controls_by_symbol = defaultdict(list)
    for row in rows(data / "controls.tsv"):
        controls_by_symbol[row["name"]].append("%s/%s" % (row["page"], row["control"]))
    for row in rows(data / "control_map.tsv"):
        if row["item"] in by_id:
            by_id[row["item"]]["controls"].append("%s/%s" % (row["page"], row["control"]))
    for record in records.values():
        for symbol in record["symbols"]:
            for control in controls_by_symbol.get(symbol, []):
                if control not in record["controls"]:
                    record["controls"].append(control)
    for row in rows(data / "item_value_maps.tsv"):
        if row["item"] in by_id:
            by_id[row["item"]]["value_map"].append("list %s: %s" % (row["list"], row["entries"]))
    for row in rows(data / "item_allowed_values.tsv"):
        if row["item"] in by_id:
            by_id[row["item"]]["allowed"].append(row["values"])
    pictures = {row["control"]: "%sx%s" % (row["width"], row["height"])
                for row in rows(data / "control_image_sizes.tsv")}
    for record in records.values():
        for control in record["controls"]:
            number = control.split("/")[1]
            if number in pictures:
                record["pictures"].append("%s %s" % (number, pictures[number]))
    for row in rows(source / "description" / "data" / "command_table.tsv"):
        if row.get("kind") == "record" and row.get("item") in records:
            records[row["item"]]["keyword"].append(row["keyword"])
    words = description_nodes(source)
    for record in records.values():
        for symbol in record["symbols"]:
            for word in sorted(words.get(symbol, ())):
                if word not in record["job_words"]:
                    record["job_words"].append(word)
    return records


def sample_settings(source: pathlib.Path, records: dict) -> list:
    """The settings whose node a sample description declares."""
    nodes = set(description_nodes(source))
    return sorted(name for name, r in records.items() if nodes & set(r["symbols"]))


def find(records: dict, name: str):
    """The record a name names: the setting, a symbol, a control id or a job
    word or keyword (the first setting that sends it)."""
    if name in records:
        return records[name]
    for key in ("symbols", "controls", "keyword", "job_words"):
        for record in records.values():
            values = record[key]
            if key == "controls":
                values = [c.split("/")[1] for c in values]
            if name in values:
                return record
    return None


# ----- tests ----------------------------------------------------------------

TEST_START = re.compile(r"^\s*TEST(?:_F|(_P))?\(\s*(\w+)\s*,\s*(\w+)\s*\)")
ROW_NAME = re.compile(r'^\s*\{?\s*(?:\.name\s*=\s*)?"(\w+)"\s*,')
NAMED_ROW = re.compile(r'\.name\s*=\s*"(\w+)"')


_TEST_SOURCES = {}


def test_sources(source: pathlib.Path) -> list:
    """Every test file, read once."""
    if source not in _TEST_SOURCES:
        _TEST_SOURCES[source] = [TestSource(path, source)
                                 for path in sorted((source / "tests").rglob("*"))
                                 if path.suffix in (".cpp", ".h") and path.is_file()]
    return _TEST_SOURCES[source]


def pattern_for(record: dict):
    """The regular expression that finds the setting in a test's source."""
    found = []
    for name in [record["setting"], record["alias"]] + record["symbols"]:
        if name:
            found.append(r"\b%s\b" % re.escape(name))
    for word in record["job_words"] + record["keyword"]:
        found.append(r"@PJL SET %s\s*=" % re.escape(word))
    for control in record["controls"]:
        number = control.split("/")[1]
        found.append(r"\b%s\s+(?:0x%x|%s)\b" % (SCRIPT_VERB, int(number), number))
    return re.compile("|".join(found))


class TestSource:
    """One test file: the tests it defines and where each one's text lies."""

    def __init__(self, path: pathlib.Path, source: pathlib.Path):
        self.path = path.relative_to(source).as_posix()
        self.text = path.read_text(encoding="utf-8", errors="replace")
        self.lines = self.text.splitlines()
        self.tests = []  # (first line, suite, name)
        self.parameterized = []  # (suite, name) of the tests that run a table's rows
        for number, line in enumerate(self.lines):
            m = TEST_START.match(line)
            if m:
                self.tests.append((number, m.group(2), m.group(3)))
                if m.group(1):
                    self.parameterized.append((m.group(2), m.group(3)))

    def program(self) -> str:
        """The test program this file is built into: tests/DIR/FILE in
        zelp_DIR_tests, tests/DIR/ROOM/FILE in zelp_DIR_ROOM_tests."""
        parts = pathlib.PurePosixPath(self.path).parts[1:-1]
        return "zelp_%s_tests" % "_".join(parts)

    def covering(self, number: int) -> list:
        """googletest filter patterns for the test whose text holds line
        number: the test's own name in its body; a table row's name in a
        row; else every test of the file."""
        inside = [t for t in self.tests if t[0] <= number]
        if inside:
            _, suite, name = inside[-1]
            return ["%s.%s" % (suite, name), "*/%s.%s/*" % (suite, name)]
        for back in range(number, max(-1, number - 40) if self.parameterized else number, -1):
            m = NAMED_ROW.search(self.lines[back]) or (ROW_NAME.match(self.lines[back])
                                                       if back == number else None)
            if m:
                return ["*/%s" % m.group(1)]
            if back != number and self.lines[back].strip() in ("},", "{", "}};"):
                break
        suites = sorted({t[1] for t in self.tests})
        return [f for suite in suites for f in ("%s.*" % suite, "*/%s.*" % suite)]


def covering_tests(source: pathlib.Path, record: dict) -> list:
    """(file, line, program, filter patterns) of every mention of the
    setting in the tests."""
    found = []
    pattern = pattern_for(record)
    for test_source in test_sources(source):
        if not pattern.search(test_source.text):
            continue
        for number, line in enumerate(test_source.lines):
            if pattern.search(line):
                covering = test_source.covering(number)
                if covering:
                    found.append((test_source.path, number + 1, test_source.program(), covering))
    return found


def commands(found: list, build: str) -> list:
    """One command a test program: the program run with a filter of the
    tests that name the setting."""
    by_program = defaultdict(list)
    for _, _, program, patterns in found:
        for p in patterns:
            if p not in by_program[program]:
                by_program[program].append(p)
    return ["ZELP_BINARY_DIR=$PWD/%s %s/bin/%s --gtest_filter='%s'"
            % (build, build, program, ":".join(patterns))
            for program, patterns in sorted(by_program.items())]


def defined_names(source: pathlib.Path) -> list:
    """Test names as the sources define them: Suite.Name, and each table
    row's name as a parameter (Rows/Suite.Name/Row)."""
    names = []
    for test_source in test_sources(source):
        names += ["%s.%s" % (s, n) for _, s, n in test_source.tests]
        rows = [m for line in test_source.lines for m in NAMED_ROW.findall(line)]
        rows += [m.group(1) for line in test_source.lines for m in [ROW_NAME.match(line)] if m]
        names += ["Rows/%s.%s/%s" % (s, n, r) for s, n in test_source.parameterized for r in rows]
    return names


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", default=str(pathlib.Path(__file__).resolve().parent.parent))
    sub = parser.add_subparsers(dest="what", required=True)
    index = sub.add_parser("index")
    index.add_argument("--out")
    tests = sub.add_parser("tests")
    tests.add_argument("name")
    tests.add_argument("--build", default="build")
    sub.add_parser("check")
    args = parser.parse_args()
    source = pathlib.Path(args.source)
    records = build(source)

    if args.what == "index":
        lines = ["\t".join(COLUMNS)]
        for name in sorted(records, key=lambda n: int(records[n]["item"])):
            r = records[name]
            lines.append("\t".join(r[c] if isinstance(r[c], str) else " ".join(r[c]) or "-"
                                   for c in COLUMNS))
        text = "\n".join(lines) + "\n"
        if args.out:
            pathlib.Path(args.out).write_text(text, encoding="utf-8")
        else:
            sys.stdout.write(text)
        return 0

    if args.what == "tests":
        record = find(records, args.name)
        if record is None:
            print("no setting is named %s (an item, symbol, control id, job word or keyword)"
                  % args.name, file=sys.stderr)
            return 2
        for column in COLUMNS:
            value = record[column]
            print("%-10s %s" % (column + ":", value if isinstance(value, str) else
                                "; ".join(value) or "-"))
        found = covering_tests(source, record)
        if not found:
            print("tests:     none name this setting")
            return 0
        print("tests:")
        for path, line, program, patterns in found:
            print("  %s:%d  %s" % (path, line, " ".join(patterns)))
        print("run only them (from the checkout):")
        for line in commands(found, args.build):
            print("  " + line)
        return 0

    # check: every test a filter names is one the sources define
    known = defined_names(source)
    failed = 0
    settings = sample_settings(source, records)
    runs = {}
    for name in settings:
        for _, _, _, patterns in covering_tests(source, records[name]):
            for pattern in patterns:
                if pattern not in runs:
                    runs[pattern] = any(fnmatch.fnmatchcase(t, pattern) for t in known)
            if not any(runs[p] for p in patterns):
                print("%s: the filter %s runs no test" % (name, ":".join(patterns)))
                failed += 1
    for name in ("zdmFuncSelectDuplex", "ZPD_IDC_EDIT_CHOICE_DUPLEX", "2086", "DUPLEX"):
        if find(records, name) is not records["zdmFuncSelectDuplex"]:
            print("%s does not lead to zdmFuncSelectDuplex" % name)
            failed += 1
    print("%d settings of the samples, %d faults" % (len(settings), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
