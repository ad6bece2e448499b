#!/usr/bin/env python3
"""Emits the typed setting and status item ids and item sets (settings/item_ids.h).

Inputs (settings/data/): items.tsv, one row per setting item,
item_sets.tsv, the sets of items that a rule of the code names, as ranges of
ids, and status_items.tsv, one row per status item of the settings
interface.  Each item becomes
one enumerator of `enum class SettingItem`, named by the item's name, else
by its alias, else `Item<id>` (the condition items without a name).  The
enumerators are C++ names: a name that is not one, or one given twice,
stops the build with file, line and reason.

Code names a setting item by its enumerator, and the item calls take nothing
else; `ItemId()` is the one named conversion to the numeric id that the item
table and the device mode interfaces take, and `SettingItemFromNumber()` the
one way back, refusing a number no item has, for numbers read from outside.
`SettingItemRun` names a run of items whose ids follow one another, and
`SettingItemAt()` steps into one, refusing a step past its ends.
Each set becomes an enumerator of `enum class ItemSet`; `ItemInSet()` tells
whether an item belongs to it and `ItemsOfSet()` lists its items; a range
whose ends are not item ids, that runs backwards, or that is out of order or
overlaps the one before it stops the build likewise.  Each status item becomes one
enumerator of `enum class StatusItem` (`StatusItemId()` converts) and a row
of `status_items::kRows`; ids that leave a gap in their run, names given
twice, a level outside 1 to 3, more than 8 related settings or a guard or
related setting that is no setting item stop the build.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table_reader import fail, generator_main, read_table  # noqa: E402
from items import checked_name, emit_enum, emit_from_number, load_items, to_int, write_if_changed  # noqa: E402


def enumerator_names(path):
    """(id, name, line) of every item, in id order; names checked unique."""
    names = {}
    rows = load_items(path)
    result = []
    for item in rows:
        if item["name"] != "-":
            name = item["name"]
        elif item["alias"] != "-":
            name = item["alias"]
        else:
            name = "Item%d" % item["id"]
        result.append((item["id"], checked_name(path, item["line"], name, names, item["id"],
                                                "names items {0} and {1}")))
    return result


def camel(word):
    return "".join(part.capitalize() for part in word.split("_"))


def load_sets(path, ids):
    """{set name: [(first, last), ...]} in the order the sets first appear."""
    sets = {}
    for row in read_table(path, ["set", "first", "last"]):
        line = row["_line"]
        name = row["set"]
        if not re.match(r"^[a-z][a-z0-9_]*$", name):
            fail(path, line, "set name %r is not a lower-case word" % name)
        first = to_int(path, line, row["first"], "first")
        last = to_int(path, line, row["last"], "last")
        for end in (first, last):
            if end not in ids:
                fail(path, line, "no item %d" % end)
        if last < first:
            fail(path, line, "range %d-%d runs backwards" % (first, last))
        ranges = sets.setdefault(name, [])
        if ranges and first <= ranges[-1][1]:
            fail(path, line, "range %d-%d is out of order or overlaps %d-%d"
                 % (first, last, ranges[-1][0], ranges[-1][1]))
        ranges.append((first, last))
    return sets


FIRST_EXTENDED_STATUS = 257
MAX_RELATED = 8


def load_status_items(path, ids):
    """[(id, name, enabled, level, guard, [related])] in id order, checked."""
    rows = []
    names = {}
    for row in read_table(path, ["id", "name", "enabled", "level", "guard", "related"]):
        line = row["_line"]
        sid = to_int(path, line, row["id"], "id", 1, 65535)
        if rows and rows[-1][0] < FIRST_EXTENDED_STATUS <= sid:
            expected = FIRST_EXTENDED_STATUS
        else:
            expected = rows[-1][0] + 1 if rows else 1
        if sid != expected:
            fail(path, line, "id %d where %d comes next" % (sid, expected))
        name = checked_name(path, line, row["name"], names, sid, "names two status items")
        enabled = to_int(path, line, row["enabled"], "enabled", 0, 1)
        level = to_int(path, line, row["level"], "level", 1, 3)
        guard = to_int(path, line, row["guard"], "guard", 0, 65535)
        if guard != 0 and guard not in ids:
            fail(path, line, "guard %d is no setting item" % guard)
        related = []
        if row["related"] != "-":
            for text in row["related"].split(","):
                rid = to_int(path, line, text, "related", 1, 65535)
                if rid not in ids:
                    fail(path, line, "related %d is no setting item" % rid)
                related.append(rid)
        if len(related) > MAX_RELATED:
            fail(path, line, "%d related settings, at most %d" % (len(related), MAX_RELATED))
        rows.append((sid, name, enabled, level, guard, related))
    if not rows:
        fail(path, 1, "no status items")
    return rows


def emit(out_path, items, sets, status):
    lines = []
    w = lines.append
    w("// Generated by settings/gen/item_ids.py from settings/data/items.tsv, item_sets.tsv")
    w("// and status_items.tsv; do not edit.")
    w("// The setting items by name: one enumerator per row of the item table.")
    w("#pragma once")
    w("")
    w('#include "platform/kernel/types.h"')
    w("")
    w("#include <optional>")
    w("#include <span>")
    w("")
    emit_enum(w, "SettingItem", "DWORD", [], items, "ItemId", "item",
              ["The numeric id of a setting item, for the interfaces that take one."])
    w("// Every item id, ascending.")
    emit_from_number(w, "item_ids", "kAll", "DWORD", "SettingItem", "SettingItemFromNumber",
                     ["The setting item a number read from outside (a description, a settings",
                      "file, a program's call) names; empty for a number no item has.  The one",
                      "way from a number to an item."],
                     [iid for iid, _ in items])
    w("// A run of items whose ids follow one another, from first to last (both")
    w("// items of the table, first not after last).")
    w("struct SettingItemRun {")
    w("    SettingItem first;")
    w("    SettingItem last;")
    w("};")
    w("")
    w("// The number of items of a run.")
    w("constexpr int ItemRunLength(SettingItemRun run) {")
    w("    return static_cast<int>(ItemId(run.last) - ItemId(run.first)) + 1;")
    w("}")
    w("")
    w("// The item i steps into a run; empty for a step before its first item or")
    w("// past its last.  The one way to step from an item to another.")
    w("constexpr std::optional<SettingItem> SettingItemAt(SettingItemRun run, int i) {")
    w("    if (i < 0 || i >= ItemRunLength(run)) {")
    w("        return std::nullopt;")
    w("    }")
    w("    return SettingItemFromNumber(ItemId(run.first) + static_cast<DWORD>(i));")
    w("}")
    w("")
    w("// Where an item stands in a run; empty for an item outside it.")
    w("constexpr std::optional<int> ItemRunIndex(SettingItemRun run, SettingItem item) {")
    w("    if (ItemId(item) < ItemId(run.first) || ItemId(item) > ItemId(run.last)) {")
    w("        return std::nullopt;")
    w("    }")
    w("    return static_cast<int>(ItemId(item) - ItemId(run.first));")
    w("}")
    w("")
    w("// The sets of items that a rule names (settings/data/item_sets.tsv).")
    w("enum class ItemSet {")
    for name in sets:
        w("    %s," % camel(name))
    w("};")
    w("")
    w("struct ItemIdRange {")
    w("    DWORD first;")
    w("    DWORD last;")
    w("};")
    w("")
    w("namespace item_sets {")
    for name, ranges in sets.items():
        w("inline constexpr ItemIdRange k%s[] = {%s};" % (
            camel(name), ", ".join("{%d, %d}" % r for r in ranges)))
    w("// The items of each set, in id order.")
    for name, ranges in sets.items():
        members = [n for i, n in items if any(a <= i <= b for a, b in ranges)]
        w("inline constexpr SettingItem k%sItems[] = {" % camel(name))
        for m in members:
            w("    SettingItem::%s," % m)
        w("};")
    w("} // namespace item_sets")
    w("")
    w("// True when the id belongs to the set.")
    w("constexpr bool ItemInSet(ItemSet set, DWORD id) {")
    w("    auto in = [id](const auto& ranges) {")
    w("        for (const ItemIdRange& r : ranges) {")
    w("            if (id >= r.first && id <= r.last) {")
    w("                return true;")
    w("            }")
    w("        }")
    w("        return false;")
    w("    };")
    w("    switch (set) {")
    for name in sets:
        w("    case ItemSet::%s:" % camel(name))
        w("        return in(item_sets::k%s);" % camel(name))
    w("    }")
    w("    return false;")
    w("}")
    w("// The items of a set, in id order.")
    w("constexpr std::span<const SettingItem> ItemsOfSet(ItemSet set) {")
    w("    switch (set) {")
    for name in sets:
        w("    case ItemSet::%s:" % camel(name))
        w("        return item_sets::k%sItems;" % camel(name))
    w("    }")
    w("    return {};")
    w("}")
    w("constexpr bool ItemInSet(ItemSet set, SettingItem item) {")
    w("    return ItemInSet(set, ItemId(item));")
    w("}")
    w("")
    w("// The status items by name (settings/data/status_items.tsv): a status")
    w("// item is a number of the status interface, not a setting item.")
    w("enum class StatusItem : DWORD {")
    for sid, name, _, _, _, _ in status:
        w("    %s = %d," % (name, sid))
    w("};")
    w("")
    w("// The number of a status item, for the exported calls that take one.")
    w("constexpr DWORD StatusItemId(StatusItem item) {")
    w("    return static_cast<DWORD>(item);")
    w("}")
    w("")
    w("// One status item: available or not, the newest record revision it knows,")
    w("// its guard setting (0: none) and its related settings (the first 0 ends them).")
    w("struct StatusItemRow {")
    w("    WORD id;")
    w("    WORD enabled;")
    w("    WORD level;")
    w("    WORD guard;")
    w("    WORD related[%d];" % MAX_RELATED)
    w("};")
    w("")
    base = [r for r in status if r[0] < FIRST_EXTENDED_STATUS]
    w("namespace status_items {")
    w("inline constexpr DWORD kBaseCount = %d;" % len(base))
    w("inline constexpr DWORD kExtendedLast = %d;" % max(
        [r[0] for r in status if r[0] >= FIRST_EXTENDED_STATUS] or [FIRST_EXTENDED_STATUS - 1]))
    w("inline constexpr StatusItemRow kRows[] = {")
    for sid, name, enabled, level, guard, related in status:
        w("    {%d, %d, %d, %d, {%s}}," % (sid, enabled, level, guard, ", ".join(map(str, related))))
    w("};")
    w("} // namespace status_items")
    w("")
    write_if_changed(out_path, "\n".join(lines) + "\n")


def make(args):
    items = enumerator_names(os.path.join(args.data, "items.tsv"))
    sets = load_sets(os.path.join(args.data, "item_sets.tsv"), {iid for iid, _ in items})
    status = load_status_items(os.path.join(args.data, "status_items.tsv"),
                               {iid for iid, _ in items})
    emit(args.out, items, sets, status)


def main():
    return generator_main(__doc__, make, out="the header to write")

if __name__ == "__main__":
    sys.exit(main())
