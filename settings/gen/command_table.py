#!/usr/bin/env python3
"""Emits the command table (command_table_data.cpp) from the plain data.

Inputs:
  description/data/command_table.tsv  the records, their values and the
                                      condition groups
  settings/data/items.tsv             the item names and types, to check
                                      every item and value against

The table holds 48 records in file order.  Records that share a value list
(value "=KEYWORD") share one array; records that name a number range (value
"#NAME") share its NumberRangeRecord; dependents lists and condition groups
become linked chains of ConditionRecords, each written once.

Every row is checked; a fault stops the build with file, line and reason.
"""

import re
import sys

from table_reader import fail, generator_main, read_table  # noqa: E402
from items import load_items, to_int, write_if_changed

COLUMNS = ["kind", "keyword", "item", "flags", "mask", "type", "value", "condition", "dependents"]
RECORD_COUNT = 48
VALUE_TYPES = (1, 4, 8, 16)
CONDITION_ITEMS = range(723, 915)  # built-in conditions: computed, not stored
INT_RANGES = {1: (-2**7, 2**7 - 1), 2: (-2**15, 2**15 - 1), 3: (0, 2**32 - 1),
              4: (0, 2**8 - 1), 5: (0, 2**16 - 1), 6: (0, 2**32 - 1)}
KEYWORD = re.compile(r"^[A-Z0-9_]+$")
GROUP = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")


class Items:
    def __init__(self, items):
        self.by_id = {it["id"]: it for it in items}
        self.by_name = {it["name"]: it for it in items if it["name"] != "-"}

    def resolve(self, path, line, text, allow_none=False):
        """The item id of a name or an id; 0 for '-' where allowed."""
        if text == "-" and allow_none:
            return 0
        if text.isdigit():
            iid = int(text, 10)
            if iid not in self.by_id:
                fail(path, line, "no item %d" % iid)
            return iid
        if text not in self.by_name:
            fail(path, line, "no item named %r" % text)
        return self.by_name[text]["id"]

    def check_value(self, path, line, iid, value):
        """A value the item can hold (bits 0 or 1, integers within their type)."""
        if iid in CONDITION_ITEMS:
            return
        code = self.by_id[iid]["code"]
        if code >= 16:
            low, high = 0, 1
        elif code in INT_RANGES:
            low, high = INT_RANGES[code]
        else:
            fail(path, line, "item %d holds text, not a value" % iid)
        if not low <= value <= high:
            fail(path, line, "item %d cannot hold %d" % (iid, value))


def to_flags(path, line, text, what):
    try:
        value = int(text, 16) if text.lower().startswith("0x") else int(text, 10)
    except ValueError:
        fail(path, line, "%s is not a number: %r" % (what, text))
    if value < 0 or value >= 2**32:
        fail(path, line, "%s %s out of range" % (what, text))
    return value


def parse_terms(path, line, text, items, separator, with_flags):
    """ITEM=VALUE terms (ITEM=VALUE/F with flags) as (flags, item, value)."""
    if text == "-":
        return []
    terms = []
    for word in [w for w in text.split(separator) if w]:
        word = word.strip()
        flags = 0
        if with_flags and "/" in word:
            word, flag_text = word.rsplit("/", 1)
            flags = to_flags(path, line, "0x" + flag_text, "term flags")
            if flags & ~0x3:
                fail(path, line, "term flags are 1 and 2")
        if "=" not in word:
            fail(path, line, "a term is ITEM=VALUE: %r" % word)
        name, value_text = word.split("=", 1)
        iid = items.resolve(path, line, name)
        value = to_int(path, line, value_text, "term value", -2**31, 2**31 - 1)
        items.check_value(path, line, iid, value)
        terms.append((flags, iid, value))
    if not terms:
        fail(path, line, "an empty list is written -")
    return terms


def parse_range(path, line, text):
    """MAXIMUM,MINIMUM,THIRD,NUMERATOR,DENOMINATOR of a number range."""
    parts = text.split(",")
    if len(parts) != 5:
        fail(path, line, "a range gives maximum,minimum,third,numerator,denominator")
    numbers = [to_int(path, line, p, "range number", 0, 2**32 - 1) for p in parts]
    if numbers[1] > numbers[0]:
        fail(path, line, "range minimum above its maximum")
    if (numbers[3] == 0) != (numbers[4] == 0):
        fail(path, line, "a range ratio gives both numbers or neither")
    return numbers


def load(path, items):
    groups = {}
    ranges = {}
    records = []
    current = None
    for row in read_table(path, COLUMNS):
        line = row["_line"]
        kind = row["kind"]
        if kind == "group":
            name = row["keyword"]
            if not GROUP.match(name):
                fail(path, line, "group name %r" % name)
            if name in groups:
                fail(path, line, "group %s given twice" % name)
            if any(row[c] != "-" for c in ("item", "flags", "mask", "type", "value", "dependents")):
                fail(path, line, "a group row gives only its name and its condition")
            groups[name] = parse_terms(path, line, row["condition"], items, " ", True)
            if not groups[name]:
                fail(path, line, "group %s has no term" % name)
        elif kind == "range":
            name = row["keyword"]
            if not GROUP.match(name):
                fail(path, line, "range name %r" % name)
            if name in ranges:
                fail(path, line, "range %s given twice" % name)
            if any(row[c] != "-" for c in ("item", "flags", "mask", "type", "dependents")):
                fail(path, line, "a range row gives its name, its numbers and its condition")
            ranges[name] = {
                "numbers": parse_range(path, line, row["value"]),
                "condition": parse_terms(path, line, row["condition"], items, " ", True),
            }
        elif kind == "record":
            if current is not None and current["values"] == [] and current["own"]:
                fail(path, current["line"], "record %s announces values but has none"
                     % current["keyword"])
            keyword = row["keyword"]
            if not KEYWORD.match(keyword):
                fail(path, line, "keyword %r: capitals, digits and '_'" % keyword)
            record = {
                "line": line,
                "keyword": keyword,
                "item": items.resolve(path, line, row["item"], allow_none=True),
                "flags": to_flags(path, line, row["flags"], "flags"),
                "mask": to_int(path, line, row["mask"], "access mask", 1, 7),
                "type": to_int(path, line, row["type"], "value type"),
                "dependents": parse_terms(path, line, row["dependents"], items, ",", False),
                "values": None,
                "own": False,
                "share": None,
                "range": None,
            }
            if record["type"] not in VALUE_TYPES:
                fail(path, line, "value type %d is not 1, 8 or 16" % record["type"])
            if row["condition"] != "-":
                fail(path, line, "no record of this table carries a gate condition")
            value = row["value"]
            if value == "-":
                record["values"] = []
                record["own"] = True
            elif value.startswith("="):
                owner = [r for r in records if r["keyword"] == value[1:] and r["own"]]
                if not owner:
                    fail(path, line, "no earlier record %s with values of its own" % value[1:])
                record["share"] = owner[0]
                record["values"] = owner[0]["values"]
            elif value.startswith("#"):
                if value[1:] not in ranges:
                    fail(path, line, "range %s is not given above" % value[1:])
                if record["type"] != 8:
                    fail(path, line, "only a number record (type 8) names a range")
                record["range"] = value[1:]
            elif value != "none":
                fail(path, line, "value of a record: -, none, =KEYWORD or #RANGE")
            if record["item"] != 0 and any(r["item"] == record["item"] for r in records):
                fail(path, line, "item %d has a record already" % record["item"])
            records.append(record)
            current = record
        elif kind == "value":
            if current is None or not current["own"]:
                fail(path, line, "a value row follows a record whose value column is -")
            keyword = row["keyword"]
            if not KEYWORD.match(keyword):
                fail(path, line, "value keyword %r: capitals, digits and '_'" % keyword)
            if any(row[c] != "-" for c in ("item", "mask", "type")):
                fail(path, line, "a value row leaves item, mask and type as -")
            value = to_int(path, line, row["value"], "value", 0, 2**32 - 1)
            if current["item"] != 0:
                items.check_value(path, line, current["item"], value)
            group = row["condition"]
            if group != "-" and group not in groups:
                fail(path, line, "group %s is not given above" % group)
            current["values"].append({
                "keyword": keyword,
                "flags": to_flags(path, line, row["flags"], "flags"),
                "value": value,
                "group": None if group == "-" else group,
                "dependents": parse_terms(path, line, row["dependents"], items, ",", False),
            })
        else:
            fail(path, line, "kind %r is not group, range, record or value" % kind)
    if current is not None and current["own"] and not current["values"]:
        fail(path, current["line"], "record %s announces values but has none" % current["keyword"])
    if len(records) != RECORD_COUNT:
        fail(path, 0, "%d records, the table holds %d" % (len(records), RECORD_COUNT))
    return groups, ranges, records


def emit(out_path, groups, ranges, records):
    lines = [
        "// Generated by settings/gen/command_table.py from"
        " description/data/command_table.tsv; do not edit.",
        '#include "description/command_table.h"',
        "",
        "namespace {",
        "",
    ]
    chains = {}

    def chain(terms):
        """The name of the chain array of the terms, written once."""
        if not terms:
            return "nullptr"
        key = tuple(terms)
        if key not in chains:
            name = "kChain%d" % len(chains)
            chains[key] = name
            cells = []
            for n, (flags, iid, value) in enumerate(terms):
                nxt = "&%s[%d]" % (name, n + 1) if n + 1 < len(terms) else "nullptr"
                cells.append("    {%s, 0x%X, %d, %d}," % (nxt, flags, iid, value))
            lines.append("const ConditionRecord %s[%d] = {" % (name, len(terms)))
            lines.extend(cells)
            lines.append("};")
        return chains[key]

    group_names = {name: chain(terms) for name, terms in groups.items()}
    tables = {}
    for r in records:
        if not r["own"]:
            continue
        rows = []
        for v in r["values"]:
            deps = chain(v["dependents"])
            cond = group_names[v["group"]] if v["group"] else "nullptr"
            rows.append('    {0x%X, %d, "%s", nullptr, %s, %s, nullptr, 0},'
                        % (v["flags"], v["value"], v["keyword"], deps, cond))
        name = "kValues%d" % len(tables)
        lines.append("const CommandValueRecord %s[%d] = {" % (name, len(rows)))
        lines.extend(rows)
        lines.append("};")
        lines.append("const CommandValueTable %sTable = {%d, %s};" % (name, len(rows), name))
        tables[id(r)] = name + "Table"
    range_names = {}
    for name, rng in ranges.items():
        cond = chain(rng["condition"])
        range_names[name] = "kRange%d" % len(range_names)
        lines.append("const NumberRangeRecord %s = {%s, %s};"
                     % (range_names[name], ", ".join("%du" % n for n in rng["numbers"]), cond))
    record_deps = [chain(r["dependents"]) for r in records]
    lines.append("")
    lines.append("const CommandRecord kRecords[%d] = {" % len(records))
    for r, deps in zip(records, record_deps):
        owner = r["share"] if r["share"] is not None else r
        values = "&" + tables[id(owner)] if r["values"] is not None else "nullptr"
        rng = "&" + range_names[r["range"]] if r["range"] else "nullptr"
        lines.append('    {%d, 0, 0x%X, %d, %d, "%s", %s, %s, nullptr, %s},'
                     % (r["item"], r["flags"], r["mask"], r["type"], r["keyword"],
                        deps, values, rng))
    lines.append("};")
    lines.append("const CommandTable kTable = {%d, kRecords};" % len(records))
    lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const CommandTable* StgGetAvailabilityTable() {")
    lines.append("    return &kTable;")
    lines.append("}")
    write_if_changed(out_path, "\n".join(lines) + "\n")


def make(args):
    items = Items(load_items(args.items))
    groups, ranges, records = load(args.table, items)
    emit(args.out, groups, ranges, records)


def main():
    return generator_main(__doc__, make, (("--table", "description/data/command_table.tsv"),
                                          ("--items", "settings/data/items.tsv")),
                          "the .cpp file to write")

if __name__ == "__main__":
    sys.exit(main())
