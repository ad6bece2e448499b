#!/usr/bin/env python3
"""Emits the administrator lock table (lock_table_data.cpp) from the plain data.

Inputs (settings/data/):
  locks.tsv   one row per lock bit: the setting the allowed-value query holds,
              the work item that keeps the locked value and the setting it is
              kept from, the printer-data values with the items they are
              applied to and written from, the function's switch, and the
              settings the lock holds, and the held settings a settings
              file read and the preset files carry locked, each list with
              the lock's place in its walk
  items.tsv   the item names, to check every name of a row

Every row is checked: item names that no item has, a lock bit, a work item
or a held setting given twice, more values or applied items than a row has room for, an
applied item or a switch the lock does not hold, a value without the item
it is written from, a checked or preset setting the lock does not hold and a
place in a walk given twice or skipped stop the build with file, line and
reason.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table_reader import fail, generator_main, read_table  # noqa: E402
from items import load_items, write_if_changed  # noqa: E402

COLUMNS = ["lock", "label", "queried", "kept_in", "kept_from", "data", "applied", "saved_from",
           "switch", "switch_data", "holds", "file_check", "presets"]
WALKS = ("file_check", "presets")
MAX_VALUES = 2    # LockRow::values
MAX_APPLIED = 2   # LockRow::appliedTo[v]


def split(text, sep):
    return [] if text == "-" else text.split(sep)


def load_walk(path, line, text, column, held):
    """A walk's cell, "place:item,item" or -, as (place, [item]) or None."""
    if text == "-":
        return None
    place, sep, names = text.partition(":")
    if not sep or not place.isdigit() or int(place) < 1 or not names:
        fail(path, line, "%s %r is not place:settings" % (column, text))
    items = names.split(",")
    for name in items:
        if name not in held:
            fail(path, line, "%s %s is not among the settings held" % (column, name))
    if len(set(items)) != len(items):
        fail(path, line, "%s names a setting twice" % column)
    return int(place), items


def check_walk_places(path, rows, column):
    """The places of a walk run 1, 2, ... with none given twice."""
    places = {}
    for r in rows:
        if r[column] is None:
            continue
        place = r[column][0]
        if place in places:
            fail(path, r["line"], "%s place %d is also the row's at line %d"
                 % (column, place, places[place]))
        places[place] = r["line"]
    for place in range(1, len(places) + 1):
        if place not in places:
            fail(path, max(places.values()), "%s places skip %d" % (column, place))


def load_rows(path, names):
    """The rows in file order, every name checked against the item names."""
    rows = []
    seen = {}

    def item(line, name, what):
        if name not in names:
            fail(path, line, "%s %r is no setting item" % (what, name))
        return name

    for row in read_table(path, COLUMNS):
        line = row["_line"]
        lock = item(line, row["lock"], "lock bit")
        kept_in = item(line, row["kept_in"], "kept_in")
        for key, what in ((lock, "lock bit"), (kept_in, "kept_in")):
            if (what, key) in seen:
                fail(path, line, "%s %s is also the row's at line %d" % (what, key,
                                                                         seen[(what, key)]))
            seen[(what, key)] = line
        optional = {}
        for column in ("queried", "kept_from", "switch"):
            optional[column] = None if row[column] == "-" else item(line, row[column], column)
        values = split(row["data"], ",")
        applied = [[item(line, name, "applied") for name in group.split("+")]
                   for group in split(row["applied"], ",")]
        saved_from = [item(line, name, "saved_from") for name in split(row["saved_from"], ",")]
        held = [item(line, name, "holds") for name in split(row["holds"], ",")]
        if len(values) > MAX_VALUES:
            fail(path, line, "%d data values, at most %d" % (len(values), MAX_VALUES))
        if values and len(applied) != len(values):
            fail(path, line, "%d data values but %d groups of applied items"
                 % (len(values), len(applied)))
        if not values and len(applied) > 1:
            fail(path, line, "without data values one group of applied items at most")
        if applied and not values and optional["kept_from"] is None:
            fail(path, line, "applied items without data values take kept_from's value: "
                 "kept_from is -")
        if len(saved_from) != len(values):
            fail(path, line, "%d data values but %d saved_from items"
                 % (len(values), len(saved_from)))
        for group in applied:
            if len(group) > MAX_APPLIED:
                fail(path, line, "%d items applied from one value, at most %d"
                     % (len(group), MAX_APPLIED))
        for name in held:
            if ("holds", name) in seen:
                fail(path, line, "%s is also held by the lock at line %d"
                     % (name, seen[("holds", name)]))
            seen[("holds", name)] = line
        for name in [n for group in applied for n in group] + [optional["switch"]]:
            if name is not None and name not in held:
                fail(path, line, "%s is applied but not among the settings held" % name)
        if (optional["switch"] is None) != (row["switch_data"] == "-"):
            fail(path, line, "a switch and its switch_data go together")
        label = row["label"]
        if (label == "-") != (not held):
            fail(path, line, "a lock that holds settings has a label, one that holds none has -")
        rows.append({"lock": lock, "label": None if label == "-" else label,
                     "queried": optional["queried"], "kept_in": kept_in,
                     "kept_from": optional["kept_from"], "values": values, "applied": applied,
                     "saved_from": saved_from, "switch": optional["switch"],
                     "switch_data": None if row["switch_data"] == "-" else row["switch_data"],
                     "held": held, "line": line,
                     **{w: load_walk(path, line, row[w], w, held) for w in WALKS}})
    if not rows:
        fail(path, 1, "no locks")
    for walk in WALKS:
        check_walk_places(path, rows, walk)
    return rows


def emit(out_path, rows):
    def item(name):
        return "SettingItem::%s" % name

    def opt(name):
        return "std::nullopt" if name is None else item(name)

    def text(value, wide):
        if value is None:
            return "nullptr"
        return ('u"%s"' if wide else '"%s"') % value

    lines = [
        "// Generated by settings/gen/locks.py from settings/data/locks.tsv; do not edit.",
        '#include "settings/lock_table.h"',
        "",
        "namespace {",
        "",
    ]
    for n, r in enumerate(rows):
        if r["held"]:
            lines.append("constexpr SettingItem kLockHeld%d[] = {%s};"
                         % (n, ", ".join(item(h) for h in r["held"])))
    lines += ["", "constexpr LockRow kLockRows[] = {"]
    for n, r in enumerate(rows):
        values = r["values"] + [None] * (MAX_VALUES - len(r["values"]))
        applied = [g + [None] * (MAX_APPLIED - len(g)) for g in r["applied"]]
        applied += [[None] * MAX_APPLIED] * (MAX_VALUES - len(applied))
        saved = r["saved_from"] + [None] * (MAX_VALUES - len(r["saved_from"]))
        lines += [
            "    {%s," % item(r["lock"]),
            "     %s," % text(r["label"], False),
            "     %s," % opt(r["queried"]),
            "     %s," % item(r["kept_in"]),
            "     %s," % opt(r["kept_from"]),
            "     {%s}," % ", ".join(text(v, True) for v in values),
            "     {%s}," % ", ".join("{%s}" % ", ".join(opt(n) for n in g) for g in applied),
            "     {%s}," % ", ".join(opt(n) for n in saved),
            "     %s," % opt(r["switch"]),
            "     %s," % text(r["switch_data"], True),
            "     %s}," % ("kLockHeld%d" % n if r["held"] else "{}"),
        ]
    lines.append("};")
    for walk, array in (("file_check", "kSettingsFileLocks"), ("presets", "kPresetLocks")):
        steps = sorted((r[walk][0], r["lock"], r[walk][1]) for r in rows if r[walk] is not None)
        lines += ["", "constexpr LockedSetting %s[] = {" % array]
        for _, lock, held in steps:
            lines += ["    {%s, %s}," % (item(lock), item(name)) for name in held]
        lines.append("};")
    lines += [
        "",
        "} // namespace",
        "",
        "std::span<const LockedSetting> StgSettingsFileLocks() {",
        "    return kSettingsFileLocks;",
        "}",
        "",
        "std::span<const LockedSetting> StgPresetLocks() {",
        "    return kPresetLocks;",
        "}",
        "",
        "std::span<const LockRow> StgLockRows() {",
        "    return kLockRows;",
        "}",
        "",
        "const LockRow* StgFindLockRow(SettingItem lockItem) {",
        "    for (const LockRow& row : kLockRows) {",
        "        if (row.lockItem == lockItem) {",
        "            return &row;",
        "        }",
        "    }",
        "    return nullptr;",
        "}",
    ]
    write_if_changed(out_path, "\n".join(lines) + "\n")


def make(args):
    names = set()
    for it in load_items(os.path.join(args.data, "items.tsv")):
        names.add(it["name"] if it["name"] != "-" else it["alias"])
    rows = load_rows(os.path.join(args.data, "locks.tsv"), names)
    emit(args.out, rows)


def main():
    return generator_main(__doc__, make, out="the .cpp file to write")

if __name__ == "__main__":
    sys.exit(main())
