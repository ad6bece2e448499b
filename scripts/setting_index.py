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
  setting_index.py self-test
      the reading of test sources, on a small planted tree: a line in a
      test's body leads to that test, a row of a table of cases to the tests
      that run that row, a helper's line to the tests that reach it (none
      when no test calls it), a data table's row to the tests that read it,
      a job line inside another setting's block of a description's command
      list to that setting's tests.
"""
import argparse
import fnmatch
import pathlib
import re
import sys
from collections import defaultdict

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "settings" / "gen"))
import items as setting_records  # noqa: E402  (the one reader of the setting records)
from table_reader import read_table  # noqa: E402  (the one reader of the data tables)

SAMPLES = ("data/sample/ZLP186.ZPD", "data/sample-color/ZLP186C.ZPD")
COLUMNS = ("setting", "item", "alias", "symbols", "controls", "value_map", "allowed", "keyword",
           "job_words", "pictures")
SCRIPT_VERB = r"(?:set|select|click|check|expect|type|press|pick|clear)"


def description_nodes(source: pathlib.Path, samples=SAMPLES) -> dict:
    """Job words of each node of the sample descriptions: the word of every
    "@PJL SET WORD=" or "@PJL SET WORD =" its options or affix send."""
    words = defaultdict(set)
    node_line = re.compile(r'^\*(?:OptionCommand|(ZPD_\w+)[^:]*):\s*(.*)$')
    for sample in samples:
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
    symbol_names = {str(number): name
                    for number, name in setting_records.load_symbol_names(str(data / "symbols.tsv")).items()}
    for item in setting_records.load_items(str(data / "items.tsv")):
        name = item["name"] if item["name"] != "-" else item["alias"]
        record = {c: [] for c in COLUMNS}
        record.update(setting=name, item=str(item["id"]), alias=item["alias"] if item["alias"] != "-" else "")
        records[name] = record
        by_id[record["item"]] = record
        for symbol in item["symbols"] + item["controls"]:
            symbol_name = symbol_names.get(str(symbol))
            if symbol_name and symbol_name not in record["symbols"]:
                record["symbols"].append(symbol_name)
    # A setting's own ZPD_ name (ZPD_zdmFuncSelectDuplex) is a symbol too.
    for name, record in records.items():
        own = "ZPD_" + name
        if own in symbol_names.values() and own not in record["symbols"]:
            record["symbols"].append(own)
    controls_by_symbol = defaultdict(list)
    for row in read_table(data / "controls.tsv", ["page", "control", "name", "kind"]):
        controls_by_symbol[row["name"]].append("%s/%s" % (row["page"], row["control"]))
    for row in read_table(data / "control_map.tsv", ["item", "page", "control"]):
        if row["item"] in by_id:
            by_id[row["item"]]["controls"].append("%s/%s" % (row["page"], row["control"]))
    for record in records.values():
        for symbol in record["symbols"]:
            for control in controls_by_symbol.get(symbol, []):
                if control not in record["controls"]:
                    record["controls"].append(control)
    for row in read_table(data / "item_value_maps.tsv", ["item", "list", "entries"]):
        if row["item"] in by_id:
            by_id[row["item"]]["value_map"].append("list %s: %s" % (row["list"], row["entries"]))
    for row in read_table(data / "item_allowed_values.tsv", ["item", "values"]):
        if row["item"] in by_id:
            by_id[row["item"]]["allowed"].append(row["values"])
    pictures = {row["control"]: "%sx%s" % (row["width"], row["height"])
                for row in read_table(data / "control_image_sizes.tsv", ["control", "width", "height"])}
    for record in records.values():
        for control in record["controls"]:
            number = control.split("/")[1]
            if number in pictures:
                record["pictures"].append("%s %s" % (number, pictures[number]))
    for row in read_table(source / "description" / "data" / "command_table.tsv",
                          ["kind", "keyword", "item", "flags", "mask", "type", "value", "condition",
                           "dependents"]):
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


def mention_keys(record: dict) -> set:
    """The keys under which the mention index files the setting's names: its
    item's and symbols' names, the job words and keyword it sends, the
    controls a sheet script plays."""
    keys = {("name", n) for n in [record["setting"], record["alias"]] + record["symbols"] if n}
    keys |= {("word", w) for w in record["job_words"] + record["keyword"]}
    keys |= {("control", int(c.split("/")[1])) for c in record["controls"]}
    return keys


SCRIPT_CONTROL = re.compile(r"\b%s\s+(0x[0-9a-fA-F]+|\d+)\b" % SCRIPT_VERB)
JOB_WORD = re.compile(r"@PJL SET (\w+)\s*=")
_MENTIONS = {}


def mentions(source: pathlib.Path) -> dict:
    """Every name, job word and played control of the test sources, each
    with the (file, line number) of the lines that hold it: read once, so
    that finding a setting's tests is a lookup."""
    if source not in _MENTIONS:
        index = defaultdict(list)
        for test_source in test_sources(source):
            for number, line in enumerate(test_source.lines):
                keys = {("name", n) for n in re.findall(r"\w+", line)}
                keys |= {("word", w) for w in JOB_WORD.findall(line)}
                keys |= {("control", int(c, 0)) for c in SCRIPT_CONTROL.findall(line)}
                for key in keys:
                    index[key].append((test_source, number))
        _MENTIONS[source] = index
    return _MENTIONS[source]


def brace_spans(text: str) -> dict:
    """The offset of each "{" of the text mapped to the offset of the "}"
    that closes it; braces inside strings, characters and comments are
    not counted."""
    spans, stack, i, n = {}, [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            i = text.find("*/", i)
            i = n if i < 0 else i + 2
            continue
        if text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")%s\"" % m.group(1), i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                continue
        if c in "\"'":
            i += 1
            while i < n and text[i] != c and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
        elif c == "{":
            stack.append(i)
        elif c == "}" and stack:
            spans[stack.pop()] = i
        i += 1
    return spans


def code_only(text: str) -> str:
    """The text with comments, string and character literals and preprocessor
    lines blanked (each character a space, line ends kept), so that offsets
    stay those of the text."""
    out, i, n = list(text), 0, len(text)

    def blank(start: int, end: int):
        for k in range(start, min(end, n)):
            if out[k] != "\n":
                out[k] = " "

    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0 or text[end - 1] != "\\":
                    break
                end += 1
            end = n if end < 0 else end
            blank(i, end)
            i = end
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
            continue
        m = re.match(r'R"([^(]*)\(', text[i:i + 20]) if text.startswith('R"', i) else None
        if m:
            end = text.find(")%s\"" % m.group(1), i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            blank(i + 1, end)
            i = end
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            start, i = i, i + 1
            while i < n and text[i] != c and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            blank(start + 1, i)
        i += 1
    return "".join(out)


WORD = re.compile(r"[A-Za-z_]\w*")
CLASS_HEAD = re.compile(r"\b(?:class|struct|union|enum(?:\s+class)?)\s+(\w+)[^;(){}=]*$")
NAMESPACE_HEAD = re.compile(r"(?:\bnamespace(?:\s+[\w:]+)?|\bextern\s+\"C\")\s*$")
USING_HEAD = re.compile(r"^\s*using\s+(\w+)\s*=")
NOT_NAMES = {"const", "constexpr", "static", "inline", "struct", "class", "auto", "void", "template",
             "typename", "public", "private", "protected", "virtual", "override", "explicit",
             "operator", "return", "namespace", "using", "unsigned", "signed", "int", "long",
             "char", "bool", "double", "float", "short", "enum", "final", "mutable", "noexcept"}


# What a test fixture runs around every test of its own: its constructor and
# destructor (named as the class) and these.
FIXTURE_STEPS = {"SetUp", "TearDown", "SetUpTestSuite", "TearDownTestSuite"}
TEST_HEAD = re.compile(r"\bTEST(?:_F|(_P))?\(\s*(\w+)\s*,\s*(\w+)\s*\)")
INSTANTIATION_HEAD = re.compile(r"\bINSTANTIATE_TEST_SUITE_P\(\s*\w+\s*,\s*(\w+)\s*,")
INCLUDE = re.compile(r'^#include "(tests/[^"]+)"', re.M)


class Declaration:
    """A declaration at namespace or class scope: where its text lies, the
    names it declares and the names its code uses (a class: those of its
    head, fields, nested types and constructors; its other member functions
    are declarations of their own, reached by their names)."""

    def __init__(self, first: int, last: int, names: set, parent=None):
        self.first, self.last, self.names, self.parent = first, last, names, parent
        self.uses = set()
        self.test = None  # (suite, name, parameterized) of a test's body
        self.instantiates = None  # the suite an instantiation runs


def declared_names(head: str) -> set:
    """The names a declaration's code up to its body declares: a class's,
    a function's (the word before its first parenthesis), a variable's (the
    word before its "=", "[", "{" or ";"), an alias's."""
    m = USING_HEAD.match(head)
    if m:
        return {m.group(1)}
    if re.match(r"^\s*using\b", head):
        return set()
    m = CLASS_HEAD.search(head) if "(" not in head and "=" not in head else None
    if m:
        return {m.group(1)}
    depth = 0
    for at, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">" and depth:
            depth -= 1
        elif depth == 0 and c in "(=[{;":
            words = [w for w in WORD.findall(head[:at]) if w not in NOT_NAMES]
            return {words[-1]} if words else set()
    words = [w for w in WORD.findall(head) if w not in NOT_NAMES]
    return {words[-1]} if words else set()


def declarations(code: str, spans: dict) -> list:
    """The declarations of code (comments, strings and preprocessor lines
    blanked) at namespace scope and inside class bodies, in order."""
    found = []

    def scope(start: int, end: int, parent):
        """Declarations between offsets start and end (a namespace's or a
        class's body)."""
        i, begin = start, start
        while i < end:
            c = code[i]
            if c == ";":
                head = code[begin:i]
                if head.strip():
                    d = Declaration(begin, i, declared_names(head), parent)
                    d.uses = set(WORD.findall(head))
                    found.append(d)
                i += 1
                begin = i
                continue
            if c == "{" and i in spans:
                close = spans[i]
                head = code[begin:i]
                if NAMESPACE_HEAD.search(head):
                    scope(i + 1, close, parent)
                    i = close + 1
                    begin = i
                    continue
                m = CLASS_HEAD.search(head) if "(" not in head and "=" not in head else None
                if m:
                    d = Declaration(begin, close, {m.group(1)}, parent)
                    found.append(d)
                    inner = len(found)
                    scope(i + 1, close, d)
                    d.uses = set(WORD.findall(head))
                    for member in found[inner:]:
                        if member.parent is d and (not is_function(code, member) or
                                                   member.names & (d.names | FIXTURE_STEPS)):
                            d.uses |= member.uses
                    semicolon = code.find(";", close)
                    d.last = close if semicolon < 0 else semicolon
                    i = d.last + 1
                    begin = i
                    continue
                function = "(" in head and "=" not in head.split("(")[0]
                if function:
                    d = Declaration(begin, close, declared_names(head), parent)
                    d.uses = set(WORD.findall(code[begin:close + 1]))
                    found.append(d)
                    i = close + 1
                    begin = i
                    continue
                i = close + 1
                continue
            i += 1
        head = code[begin:end]
        if head.strip():
            d = Declaration(begin, end, declared_names(head), parent)
            d.uses = set(WORD.findall(head))
            found.append(d)

    scope(0, len(code), None)
    return found


def is_function(code: str, d: "Declaration") -> bool:
    head = code[d.first:d.last + 1]
    brace = head.find("{")
    head = head if brace < 0 else head[:brace]
    return "(" in head and "=" not in head.split("(")[0]


TABLE_START = re.compile(r"^(?:static\s+)?(?:const(?:expr)?\s+)?[\w:<>, *]+?\b(k\w+)(?:\[\])?\s*=\s*\{")
FUNCTION_START = re.compile(r"^[\w:<>, *]+?\b(\w+)\(\)\s*\{")
INSTANTIATION = re.compile(r"INSTANTIATE_TEST_SUITE_P\(\s*(\w+)\s*,\s*(\w+)\s*,(.*?)\);", re.S)
STRING = re.compile(r'"(\w+)"')


class TestSource:
    """One test file: the tests it defines and where each one's text lies,
    and the tables of cases whose rows its parameterized tests run."""

    def __init__(self, path: pathlib.Path, source: pathlib.Path):
        self.path = path.relative_to(source).as_posix()
        self.text = path.read_text(encoding="utf-8", errors="replace")
        self.lines = self.text.splitlines()
        starts = [0]
        for line in self.lines:
            starts.append(starts[-1] + len(line) + 1)
        spans = brace_spans(self.text)

        def block(number: int):
            """The last line of the block whose "{" opens on line number (or
            on the first line after it that opens one)."""
            at = self.text.find("{", starts[number])
            if at < 0 or at not in spans:
                return len(self.lines) - 1
            return self.text.count("\n", 0, spans[at])

        self.code = code_only(self.text)
        self.decls = declarations(self.code, brace_spans(self.code))
        self.starts = starts
        for d in self.decls:
            head = self.code[d.first:d.last + 1]
            m = TEST_HEAD.search(head)
            if m and d.parent is None and head[:m.start()].strip() == "":
                d.test = (m.group(2), m.group(3), bool(m.group(1)))
                d.names = set()
            m = INSTANTIATION_HEAD.search(head)
            if m and d.parent is None and head[:m.start()].strip() == "":
                d.instantiates = m.group(1)
                d.names = set()
        self.includes = INCLUDE.findall(self.text)
        self.tests = []  # (first line, last line, suite, name)
        self.parameterized = []  # (suite, name) of the tests that run a table's rows
        self.tables = []  # (first line, last line, name, [(first line, last line, row name)])
        self.functions = []  # (first line, last line, name)
        for number, line in enumerate(self.lines):
            m = TEST_START.match(line)
            if m:
                self.tests.append((number, block(number), m.group(2), m.group(3)))
                if m.group(1):
                    self.parameterized.append((m.group(2), m.group(3)))
                continue
            m = TABLE_START.match(line)
            if m:
                at = self.text.find("{", starts[number])
                last = self.text.count("\n", 0, spans.get(at, len(self.text)))
                self.tables.append((number, last, m.group(1), self.rows(at, spans, starts)))
                continue
            m = FUNCTION_START.match(line)
            if m and not line.startswith(" "):
                self.functions.append((number, block(number), m.group(1)))
        # Each table's rows are run by the instantiations that take the table,
        # or a function whose body names it, as their values.
        self.instantiations = {}  # table name -> [(prefix, suite)]
        for m in INSTANTIATION.finditer(self.text):
            values = m.group(3)
            for _, _, table, _ in self.tables:
                users = [table] + [name for first, last, name in self.functions
                                   if re.search(r"\b%s\b" % table,
                                                "\n".join(self.lines[first:last + 1]))]
                if any(re.search(r"\b%s\b" % u, values) for u in users):
                    self.instantiations.setdefault(table, []).append((m.group(1), m.group(2)))

    def rows(self, at: int, spans: dict, starts: list) -> list:
        """The rows of the table whose "{" is at offset at: each row's lines
        and its name, the first word in quotes it holds."""
        found, i, end = [], at + 1, spans.get(at, len(self.text))
        while i < end:
            if self.text[i] == "{" and i in spans:
                row = self.text[i:spans[i]]
                named = NAMED_ROW.search(row) or STRING.search(row)
                if named:
                    found.append((self.text.count("\n", 0, i), self.text.count("\n", 0, spans[i]),
                                  named.group(1)))
                i = spans[i]
            i += 1
        return found

    def program(self) -> str:
        """The test program this file is built into: tests/DIR/FILE in
        zelp_DIR_tests, tests/DIR/ROOM/FILE in zelp_DIR_ROOM_tests."""
        parts = pathlib.PurePosixPath(self.path).parts[1:-1]
        return "zelp_%s_tests" % "_".join(parts)

    def row_tests(self, table: str, row: str) -> list:
        """googletest filter patterns of the tests that run one row of a
        table: each instantiation's tests whose name holds the row's."""
        return ["%s/%s.*/*%s*" % (prefix, suite, row)
                for prefix, suite in self.instantiations.get(table, [])]

    def covering(self, number: int) -> list:
        """googletest filter patterns for the test whose text holds line
        number: the test's own name in its body; the tests that run a table's
        row in a row; else every test of the file."""
        for first, last, suite, name in self.tests:
            if first <= number <= last:
                return ["%s.%s" % (suite, name), "*/%s.%s/*" % (suite, name)]
        for first, last, table, rows in self.tables:
            if first <= number <= last and table in self.instantiations:
                for row_first, row_last, row in rows:
                    if row_first <= number <= row_last:
                        return self.row_tests(table, row)
                return self.row_tests(table, "")
        if self.parameterized:
            for back in range(number, max(-1, number - 40), -1):
                m = NAMED_ROW.search(self.lines[back]) or (ROW_NAME.match(self.lines[back])
                                                           if back == number else None)
                if m:
                    return ["*/%s" % m.group(1)]
                if back != number and self.lines[back].strip() in ("},", "{", "}};"):
                    break
        return None

    def declaration_at(self, number: int):
        """The innermost declaration whose text holds line number (its
        first character that is not blank), or None."""
        line = self.lines[number] if number < len(self.lines) else ""
        at = self.starts[number] + len(line) - len(line.lstrip())
        inside = [d for d in self.decls if d.first <= at <= d.last]
        return min(inside, key=lambda d: d.last - d.first) if inside else None


class Reach:
    """Which tests reach a declaration of the test sources: a test's body
    names it, or names a declaration that names it, and so on, through the
    declarations its file and the test headers it includes hold; a
    parameterized test reaches what its instantiations name."""

    def __init__(self, sources: list):
        self.sources = sources
        self.by_path = {s.path: s for s in sources}
        self._visible = {}
        self._edges = {}
        self._reached = {}

    def visible(self, test_source) -> list:
        """The file and the test headers it includes, directly or not."""
        if test_source.path not in self._visible:
            seen, todo = [], [test_source]
            while todo:
                s = todo.pop()
                if s in seen:
                    continue
                seen.append(s)
                todo += [self.by_path[p] for p in s.includes if p in self.by_path]
            self._visible[test_source.path] = seen
        return self._visible[test_source.path]

    def reached(self, test_source, test, blocked=frozenset()) -> set:
        """The declarations a test reaches (by identity), but through those
        blocked."""
        key = (test_source.path, id(test))
        if blocked or key not in self._reached:
            if test_source.path not in self._edges:
                by_name = defaultdict(list)
                runs = defaultdict(list)
                for s in self.visible(test_source):
                    for d in s.decls:
                        # (a class's fields are reached with the class)
                        if d.parent is not None and not is_function(s.code, d):
                            continue
                        for name in d.names:
                            by_name[name].append(d)
                        if d.instantiates:
                            runs[d.instantiates].append(d)
                self._edges[test_source.path] = (by_name, runs)
            by_name, runs = self._edges[test_source.path]
            seen, todo = {id(test)} | set(blocked), [test]
            if test.test[2]:
                todo += runs.get(test.test[0], [])
            while todo:
                d = todo.pop()
                seen.add(id(d))
                for word in d.uses:
                    for e in by_name.get(word, ()):
                        if id(e) not in seen:
                            seen.add(id(e))
                            todo.append(e)
            if blocked:
                return seen - set(blocked)
            self._reached[key] = seen
        return self._reached[key]

    def tests_reaching(self, where, decl) -> list:
        """(test file, filter patterns) of every test that reaches decl, a
        declaration of the file where."""
        found = []
        for s in self.sources:
            if where not in self.visible(s):
                continue
            # A table of cases whose rows name it: the tests of those rows,
            # and the tests that reach it otherwise than through the table.
            patterns, blocked = [], set()
            for first, _, table, rows in s.tables:
                if table not in s.instantiations:
                    continue
                named = [row for row_first, row_last, row in rows
                         if decl.names & set(WORD.findall(
                             s.code[s.starts[row_first]:s.starts[min(row_last + 1, len(s.lines))]]))]
                for row in named:
                    patterns += [p for p in s.row_tests(table, row) if p not in patterns]
                if named:
                    blocked |= {id(d) for d in s.decls if table in d.names}
            for d in s.decls:
                if d.test and id(decl) in self.reached(s, d, frozenset(blocked)):
                    suite, name, _ = d.test
                    patterns += ["%s.%s" % (suite, name), "*/%s.%s/*" % (suite, name)]
            if patterns:
                found.append((s, patterns))
        return found


_REACH = {}


def reach(source: pathlib.Path) -> Reach:
    if source not in _REACH:
        _REACH[source] = Reach(test_sources(source))
    return _REACH[source]


JUDGE = re.compile(r"^\*Judge (\d+)(?:=(\w+))?:\s*(.*)$")
BLOCK_OPEN = re.compile(r"^\s*Command:\s*(\w+)\s*\{\s*$")
BLOCK_BRANCH = re.compile(r"^\s*\}\s*(?:ElseIf:\s*(\w+)|Else)\s*\{\s*$")
GROUP_LINE = re.compile(r"^\s*Type:\s*GroupType\s+(ZPD_\w+)")


_BLOCK_LINES = {}
_OWN_TESTS = {}


def block_lines(source: pathlib.Path, samples=SAMPLES) -> list:
    """(sample, line number, node, judged nodes) of every job line of the
    sample descriptions' command lists ("*CommandGroup: JobStart { ... }")
    that a block sends only while its Judge holds ("Command: NupOn { ... }",
    its "ElseIf:" and "Else" branches): the nodes the Judges of that block
    read, a Judge named in another's condition read through."""
    if (source, samples) in _BLOCK_LINES:
        return _BLOCK_LINES[(source, samples)]
    found = []
    for sample in samples:
        path = source / sample
        if not path.is_file():
            continue
        text = path.read_text(encoding="latin-1").splitlines()
        conditions = {}
        for line in text:
            m = JUDGE.match(line)
            if m:
                conditions[m.group(1)] = m.group(3)
                if m.group(2):
                    conditions[m.group(2)] = m.group(3)

        def nodes_of(judge, seen=()):
            if judge in seen or judge not in conditions:
                return set()
            nodes = set()
            for word in re.findall(r"!?(\w+)", conditions[judge]):
                if word.startswith("ZPD_"):
                    nodes.add(word)
                elif not word.isdigit() and word in conditions:
                    nodes |= nodes_of(word, seen + (judge,))
            return nodes
        blocks = []  # each open block: the Judges of its branches so far
        for number, line in enumerate(text):
            opened = BLOCK_OPEN.match(line)
            branch = BLOCK_BRANCH.match(line)
            if opened:
                blocks.append([opened.group(1)])
            elif branch and blocks:
                if branch.group(1):
                    blocks[-1].append(branch.group(1))
            elif line.strip() == "}" and blocks:
                blocks.pop()
            elif blocks:
                m = GROUP_LINE.match(line)
                if m:
                    judged = set().union(*(nodes_of(j) for j in blocks[-1]))
                    found.append((sample, number + 1, m.group(1), judged - {m.group(1)}))
    _BLOCK_LINES[(source, samples)] = found
    return found


def block_tests(source: pathlib.Path, record: dict, records: dict) -> list:
    """A job line sent inside another setting's block changes the jobs of
    that setting's tests (a line added under "Command: NupOn" prints in
    every N-up test): (sample, line, program, filter patterns) of the
    tests of each setting a Judge of the block reads, one entry a program."""
    found = []
    symbols = set(record["symbols"])
    for sample, number, node, judged in block_lines(source):
        if node not in symbols:
            continue
        by_program = defaultdict(list)
        for other in records.values():
            if other is record or not judged & set(other["symbols"]):
                continue
            for _, _, program, patterns in covering_tests(source, other):
                by_program[program] += [p for p in patterns if p not in by_program[program]]
        found += [(sample, number, program, patterns) for program, patterns in by_program.items()]
    return found


def covering_tests(source: pathlib.Path, record: dict, records: dict = None) -> list:
    """(file, line, program, filter patterns) of every mention of the
    setting in the tests; given every record, also the tests of the
    settings whose block sends its job line (block_tests)."""
    blocks = block_tests(source, record, records) if records is not None else []
    key = (source, record["setting"])
    if key not in _OWN_TESTS:
        _OWN_TESTS[key] = own_tests(source, record)
    return _OWN_TESTS[key] + blocks


def own_tests(source: pathlib.Path, record: dict) -> list:
    """The tests that name the setting itself: its mentions in the test
    sources, its data tables' rows and the control matrix's shards."""
    index = mentions(source)
    lines = sorted({m for key in mention_keys(record) for m in index.get(key, ())},
                   key=lambda m: (m[0].path, m[1]))
    found = []
    for test_source, number in lines:
        covering = test_source.covering(number)
        if covering is not None:
            if covering:
                found.append((test_source.path, number + 1, test_source.program(), covering))
            continue
        # A line of a helper, a table or a constant: the tests that reach it.
        decl = test_source.declaration_at(number)
        if decl is None:
            continue
        for runner, patterns in reach(source).tests_reaching(test_source, decl):
            found.append((test_source.path, number + 1, runner.program(), patterns))
    return found + data_tests(source, record) + matrix_tests(source, record)


def data_row_names(record: dict, cells: list) -> bool:
    """Whether a row of a test's data table names the setting: a cell that
    is one of its names or sends one of its job words, or a page and a
    control of its (two cells side by side, or the first two words of a
    cell, "1004 2100 67"; a page cell "1002/1031" names a dialog of a
    page)."""
    names = {n for n in [record["setting"], record["alias"]] + record["symbols"] if n}
    words = set(record["job_words"] + record["keyword"])
    controls = {tuple(c.split("/")) for c in record["controls"]}
    for cell in cells:
        if names & set(re.findall(r"\w+", cell)) or words & set(JOB_WORD.findall(cell)):
            return True
    pairs = [(a, b) for a, b in zip(cells, cells[1:])]
    pairs += [tuple(cell.split()[:2]) for cell in cells if len(cell.split()) >= 2]
    for page, control in pairs:
        if any((p, control) in controls for p in page.split("/")):
            return True
    return False


def data_tests(source: pathlib.Path, record: dict) -> list:
    """(file, line, program, filter patterns) of every row of the tests'
    data tables (tests/**/data/*.tsv) that names the setting: the tests
    that read the table, found through the lines that name its file."""
    found = []
    index = None
    for table in sorted((source / "tests").rglob("data/*.tsv")):
        rows = [number for number, line in enumerate(table.read_text(encoding="utf-8").splitlines())
                if line and not line.startswith("#") and data_row_names(record, line.split("\t"))]
        if not rows:
            continue
        if index is None:
            index = mentions(source)
        readers = []

        def read_by(program, patterns):
            if (program, patterns) not in readers:
                readers.append((program, patterns))
        for test_source, number in index.get(("name", table.stem), ()):
            if table.name not in test_source.lines[number]:
                continue
            covering = test_source.covering(number)
            if covering:
                read_by(test_source.program(), covering)
            elif covering is None:
                decl = test_source.declaration_at(number)
                if decl is not None:
                    for runner, patterns in reach(source).tests_reaching(test_source, decl):
                        read_by(runner.program(), patterns)
        path = table.relative_to(source).as_posix()
        for number in rows:
            found += [(path, number + 1, program, patterns) for program, patterns in readers]
    return found


MATRIX = "tests/journeys/control_matrix_cases.h"
MATRIX_SAMPLES = (("mono", SAMPLES[0]), ("colour", SAMPLES[1]))


def matrix_pages(source: pathlib.Path) -> dict:
    """The sheets the control matrix plays and their pages, as the matrix
    names them: {"document": (line, pages), "device": (line, pages)}."""
    found = {}
    path = source / MATRIX
    if path.is_file():
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines()):
            m = re.match(r"constexpr int k(Document|Device)Pages\[\] = \{([\d, ]+)\};", line)
            if m:
                found[m.group(1).lower()] = (number + 1, {p.strip() for p in m.group(2).split(",")})
    return found


def matrix_tests(source: pathlib.Path, record: dict) -> list:
    """The control matrix plays every control of both samples' sheets and
    the dialogs they open: a setting with a control is played by the shard
    of each sample whose description declares its node, the device sheet's
    for a control on a device page, the document sheet's for the others."""
    pages = matrix_pages(source)
    if not pages or not record["controls"]:
        return []
    sheets = sorted({sheet for control in record["controls"] for sheet, (_, numbers) in pages.items()
                     if control.split("/")[0] in numbers} or {"document"})
    patterns = ["Sheets/ControlMatrix.*/%s_%s" % (name, sheet)
                for name, sample in MATRIX_SAMPLES
                if set(record["symbols"]) & set(description_nodes(source, (sample,)))
                for sheet in sheets]
    if not patterns:
        return []
    return [(MATRIX, pages[sheets[0]][0], "zelp_journeys_tests", patterns)]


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
        names += ["%s.%s" % (s, n) for _, _, s, n in test_source.tests]
        for _, _, table, rows in test_source.tables:
            for prefix, suite in test_source.instantiations.get(table, []):
                names += ["%s/%s.%s/%s" % (prefix, suite, n, r) for _, _, s, n in test_source.tests
                          if s == suite for _, _, r in rows]
        rows = [m for line in test_source.lines for m in NAMED_ROW.findall(line)]
        rows += [m.group(1) for line in test_source.lines for m in [ROW_NAME.match(line)] if m]
        names += ["Rows/%s.%s/%s" % (s, n, r) for s, n in test_source.parameterized for r in rows]
    names += ["Sheets/ControlMatrix.EveryChoiceReachesTheJobOrIsListed/%s_%s" % (name, sheet)
              for name, _ in MATRIX_SAMPLES for sheet in matrix_pages(source)]
    return names


SELF_TEST_SOURCE = r"""#include "tests/road/road_orders.h"

TEST(SecretSearch, FindsTheFigures) {
    const char* braces = "}{";
    EXPECT_TRUE(Find(braces));
}

const Case kCases[] = {
    // "Reverse": the printer stacks the last page first.
    {"ReversePageOrder",
     Script({"click 2111\n", "ok\n"}),
     {{"OUTPUTORDER", "@PJL SET OUTPUTORDER=REVERSE"}}},
    {"FaceDown", Script({"click 3196\n"}), {{"OUTPUTFACE", "@PJL SET OUTPUTFACE=DOWN"}}},
    {"BackwardStacked", kStackedBackward, {}},
};

std::vector<Task> Tasks() {
    std::vector<Task> tasks;
    for (const Case& c : kCases)
        tasks.push_back(Task(c));
    return tasks;
}

const char* Header() {
    return "@PJL SET OUTPUTORDER=FORWARD";
}

// The order the printer is told last.
std::string Footer() {
    return std::string("@PJL SET OUTPUTORDER=") + "BACKWARD";
}

struct Stacker {
    std::string Order() const { return "@PJL SET OUTPUTORDER=REVERSE"; }
    std::string Face() const { return "@PJL SET OUTPUTFACE=DOWN"; }
};

class Stacked : public ::testing::Test {
  protected:
    void SetUp() override { order = "@PJL SET OUTPUTORDER=REVERSE"; }
    std::string order;
};

TEST_F(Stacked, TheOrderIsSet) {
    EXPECT_FALSE(order.empty());
}

TEST_P(PrintRoad, WhatTheSheetShowsIsWhatPrints) {
    Check(GetParam());
}

TEST(PageOrder, TheFooterEndsTheJob) {
    EXPECT_EQ(Footer().back(), 'D');
}

TEST(PageOrder, TheStackerTurnsTheFace) {
    EXPECT_NE(Stacker().Face(), "");
}

TEST(PageOrder, EveryRowOfTheOrdersIsRead) {
    EXPECT_FALSE(ReadOrders().empty());
}

INSTANTIATE_TEST_SUITE_P(BothSamples, PrintRoad, ::testing::ValuesIn(Tasks()),
                         [](const auto& info) { return info.param.name; });
"""

SELF_TEST_HEADER = r"""#pragma once

// The job line of the stacker's backward order.
inline const std::string kStackedBackward = "@PJL SET OUTPUTORDER=BACKWARD";

inline std::vector<std::string> ReadOrders() {
    return ReadLines("tests/road/data/orders.tsv");
}
"""

SELF_TEST_DESCRIPTION = r"""*Judge 5=FaceDownOn: (ZPD_IDC_OTHERS_CHOICE_FACE_UP == 1)
*Judge 6=StackerUsed: (FaceDownOn && (ZPD_OptionStacker == 1))
*CommandGroup: JobStart {
    Type: StringType 1
    Command: StackerUsed {
        Type: GroupType ZPD_IDC_OTHERS_CHOICE_FACE_UP
        Type: GroupType ZPD_IDC_OTHERS_CHOICE_ORDER
    }
}
"""

SELF_TEST_DATA = ("# The orders a job may ask.\n"
                  "order\tline\n"
                  "reverse\t@PJL SET OUTPUTORDER=REVERSE\n"
                  "face\t@PJL SET OUTPUTFACE=DOWN\n")


def self_test() -> int:
    """The reading of a planted test tree: each line of it that names the
    reversed output order leads to the tests that run it, and to no
    other."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "tests" / "road" / "data").mkdir(parents=True)
        (root / "tests" / "road" / "road_test.cpp").write_text(SELF_TEST_SOURCE, encoding="utf-8")
        (root / "tests" / "road" / "road_orders.h").write_text(SELF_TEST_HEADER, encoding="utf-8")
        (root / "tests" / "road" / "data" / "orders.tsv").write_text(SELF_TEST_DATA, encoding="utf-8")
        (root / SAMPLES[0]).parent.mkdir(parents=True)
        (root / SAMPLES[0]).write_text(SELF_TEST_DESCRIPTION, encoding="latin-1")
        record = {"setting": "zdmExtOutputOrderly", "alias": "", "symbols": ["ZPD_IDC_OTHERS_CHOICE_ORDER"],
                  "controls": ["1005/2111"], "job_words": ["OUTPUTORDER"], "keyword": []}
        # The stacker's face, whose block sends the order's line.
        face = {"setting": "zdmExtFaceUp", "alias": "", "symbols": ["ZPD_IDC_OTHERS_CHOICE_FACE_UP"],
                "controls": ["1005/3196"], "job_words": ["OUTPUTFACE"], "keyword": []}
        records = {r["setting"]: r for r in (record, face)}
        answers = defaultdict(list)
        for path, line, program, patterns in covering_tests(root, record, records):
            answers[(path, line)] += [(program, p) for p in patterns]
        road = "tests/road/road_test.cpp"
        lines = SELF_TEST_SOURCE.splitlines()
        header = SELF_TEST_HEADER.splitlines()

        def at(text: str, nth: int = 0, of=lines, path=road):
            return (path, [i for i, line in enumerate(of) if text in line][nth] + 1)

        def tests(*names):
            return [("zelp_road_tests", p) for name in names for p in (name, "*/%s/*" % name)]

        def rows(*names):
            return [("zelp_road_tests", "BothSamples/PrintRoad.*/*%s*" % n) for n in names]

        cases = [
            ("a row's own line", at("OUTPUTORDER=REVERSE"), rows("ReversePageOrder")),
            ("a row's script", at("click 2111"), rows("ReversePageOrder")),
            ("a one-line row of another setting", at("click 3196"), []),
            ("a helper no test calls", at("OUTPUTORDER=FORWARD"), []),
            ("a helper one test calls", at('OUTPUTORDER=")'), tests("PageOrder.TheFooterEndsTheJob")),
            ("a method of a class whose other method a test calls", at("OUTPUTORDER=REVERSE", 1), []),
            ("a fixture's set-up", at("OUTPUTORDER=REVERSE", 2), tests("Stacked.TheOrderIsSet")),
            ("a constant of a header a row names", at("OUTPUTORDER=BACKWARD", of=header,
                                                     path="tests/road/road_orders.h"),
             rows("BackwardStacked")),
            ("a data table's row", ("tests/road/data/orders.tsv", 3),
             tests("PageOrder.EveryRowOfTheOrdersIsRead")),
            ("a data table's row of another setting", ("tests/road/data/orders.tsv", 4), []),
            ("a job line inside another setting's block", (SAMPLES[0], 7),
             rows("FaceDown") + tests("PageOrder.TheStackerTurnsTheFace",
                                      "PageOrder.EveryRowOfTheOrdersIsRead")),
            ("the block's own setting's line", (SAMPLES[0], 6), []),
        ]
        failed = 0
        for what, where, expected in cases:
            got = answers.get(where, [])
            if got != expected:
                print("%s (%s:%d): %s, expected %s" % (what, where[0], where[1], got, expected))
                failed += 1
        print("%d planted lines, %d read wrongly" % (len(cases), failed))
        return 1 if failed else 0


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
    sub.add_parser("self-test")
    args = parser.parse_args()
    if args.what == "self-test":
        return self_test()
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
        found = covering_tests(source, record, records)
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
        for _, _, _, patterns in covering_tests(source, records[name], records):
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
