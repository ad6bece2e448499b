#!/usr/bin/env python3
"""Emits the built-in item table (items_table.cpp) from the plain item data.

Inputs (settings/data/):
  items.tsv               one row per setting item
  item_value_maps.tsv     value maps (stored value = option value), with second lists
  item_allowed_values.tsv built-in allowed values, in table order
  item_symbols.tsv        symbol numbers of the setting and feature names
  control_bindings.tsv    symbol numbers of the controls bound to items (optional)

Every row is checked; a fault stops the build with file, line and reason.
"""

import argparse
import os
import sys

TYPE_CODES = {"int8": 1, "int16": 2, "uint32c3": 3, "uint8": 4, "uint16": 5, "uint32": 6,
              "ansi": 10, "utf16": 11}
INT_SIZES = {"int8": 1, "int16": 2, "uint32c3": 4, "uint8": 1, "uint16": 2, "uint32": 4}
AREA_SIZES = {1: 1236, 2: 5264, 3: 3576}
GROUP_FLAGS = {"preset": 0x4, "quality": 0x10, "stamp": 0x40, "secret": 0x100}
# A secret item (a password or key) is never written to a settings file:
# it is text, and it belongs to no group of items a file carries.
SECRET = "secret"
FIRST_RUN = (1, 1554)
SECOND_RUN = (10001, 10434)


class DataError(Exception):
    pass


def fail(path, line, reason):
    raise DataError("%s:%d: %s" % (path, line, reason))


def read_rows(path, columns, optional=False):
    """Rows of a tab-separated file with a header line; '#' lines are comments."""
    if optional and not os.path.exists(path):
        return []
    rows = []
    header = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n").rstrip("\r")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                if cells[: len(columns)] != columns:
                    fail(path, number, "header must be: " + " ".join(columns))
                header = cells
                continue
            if len(cells) < len(columns):
                cells += [""] * (len(columns) - len(cells))
            if len(cells) > len(columns):
                fail(path, number, "%d columns, expected %d" % (len(cells), len(columns)))
            rows.append((number, dict(zip(columns, cells))))
    if header is None:
        fail(path, 1, "no header line")
    return rows


def to_int(path, line, text, what, low=None, high=None):
    try:
        value = int(text, 10)
    except ValueError:
        fail(path, line, "%s is not a number: %r" % (what, text))
    if (low is not None and value < low) or (high is not None and value > high):
        fail(path, line, "%s %d out of range" % (what, value))
    return value


def wide(text):
    """A UTF-16 literal, or nullptr for '-'."""
    if text == "-":
        return "nullptr"
    if any(c in text for c in '"\\') or not text.isprintable():
        raise DataError("unsupported character in %r" % text)
    return 'u"%s"' % text


def load_items(path):
    items = []
    seen = set()
    for line, row in read_rows(path, ["id", "name", "alias", "area", "offset", "size", "type",
                                      "bit", "persistence", "ini_section", "ini_key",
                                      "job_kind", "groups", "value_map", "allowed"]):
        item = {"line": line}
        item["id"] = to_int(path, line, row["id"], "id", 1, 65535)
        iid = item["id"]
        if not (FIRST_RUN[0] <= iid <= FIRST_RUN[1] or SECOND_RUN[0] <= iid <= SECOND_RUN[1]):
            fail(path, line, "id %d outside the two runs" % iid)
        if iid in seen:
            fail(path, line, "id %d given twice" % iid)
        if items and iid < items[-1]["id"]:
            fail(path, line, "rows must be in id order")
        seen.add(iid)
        for key in ("name", "alias", "ini_section", "ini_key"):
            if not row[key] or " " in row[key]:
                fail(path, line, "%s must be a word or '-'" % key)
            item[key] = row[key]
        area = to_int(path, line, row["area"], "area", 1, 3)
        offset = to_int(path, line, row["offset"], "offset", 0, 65535)
        size = to_int(path, line, row["size"], "size", 1, 65535)
        kind = row["type"]
        if kind == "bit":
            if size not in (1, 2, 4):
                fail(path, line, "a bit field is 1, 2 or 4 bytes wide")
            bit = to_int(path, line, row["bit"], "bit", 0, size * 8 - 1)
            code = 16 + bit
        elif kind in TYPE_CODES:
            if row["bit"] != "-":
                fail(path, line, "only bit items carry a bit number")
            if kind in INT_SIZES and size != INT_SIZES[kind]:
                fail(path, line, "%s takes %d bytes" % (kind, INT_SIZES[kind]))
            if kind == "utf16" and size % 2:
                fail(path, line, "UTF-16 sizes are even")
            code = TYPE_CODES[kind]
        else:
            fail(path, line, "unknown type %r" % kind)
        if offset + size > AREA_SIZES[area]:
            fail(path, line, "value ends beyond area %d (%d bytes)" % (area, AREA_SIZES[area]))
        item.update(area=area, offset=offset, size=size, code=code)
        item["descriptor"] = (area << 30) | (code << 24) | size
        item["persistence"] = to_int(path, line, row["persistence"], "persistence", 0, 2)
        item["job_kind"] = to_int(path, line, row["job_kind"], "job_kind", 0, 13)
        flags = 0
        if row["groups"] != "-":
            groups = row["groups"].split(",")
            for group in groups:
                if group not in GROUP_FLAGS:
                    fail(path, line, "unknown group %r" % group)
                flags |= GROUP_FLAGS[group]
            if SECRET in groups:
                if kind not in ("ansi", "utf16"):
                    fail(path, line, "a secret item is text")
                if len(groups) > 1:
                    fail(path, line, "a secret item belongs to no group a settings file carries")
        item["flags"] = flags
        item["value_map"] = to_int(path, line, row["value_map"], "value_map", 0, 2)
        item["allowed"] = to_int(path, line, row["allowed"], "allowed", 0, 1)
        item["symbol"] = 0
        items.append(item)
    expected = (FIRST_RUN[1] - FIRST_RUN[0] + 1) + (SECOND_RUN[1] - SECOND_RUN[0] + 1)
    if len(items) != expected:
        fail(path, 0, "%d items, the two runs hold %d" % (len(items), expected))
    return items


def load_value_maps(path, by_id):
    maps = {}
    for line, row in read_rows(path, ["item", "list", "entries"]):
        iid = to_int(path, line, row["item"], "item")
        if iid not in by_id:
            fail(path, line, "no item %d" % iid)
        number = to_int(path, line, row["list"], "list", 1, 2)
        lists = maps.setdefault(iid, [])
        if number != len(lists) + 1:
            fail(path, line, "list %d of item %d out of order" % (number, iid))
        entries = []
        for text in row["entries"].split():
            stored, sep, option = text.partition("=")
            if not sep:
                fail(path, line, "entry %r is not stored=option" % text)
            entries.append((to_int(path, line, stored, "stored value", -2**31, 2**31 - 1),
                            to_int(path, line, option, "option value", 1, 0xFFFF)))
        lists.append(entries)
    for iid, lists in maps.items():
        item = by_id[iid]
        if item["value_map"] != len(lists):
            fail(path, 0, "item %d has %d lists, items.tsv says %d"
                 % (iid, len(lists), item["value_map"]))
    for item in by_id.values():
        if item["value_map"] and item["id"] not in maps:
            fail(path, 0, "item %d has no value map here" % item["id"])
    return maps


def expand_values(path, line, text):
    values = []
    for part in text.split(","):
        low, sep, high = part.partition("-")
        first = to_int(path, line, low, "value")
        last = to_int(path, line, high, "value") if sep else first
        if last < first:
            fail(path, line, "empty range %r" % part)
        values.extend(range(first, last + 1))
    return values


def load_allowed(path, by_id):
    lists = []
    seen = set()
    for line, row in read_rows(path, ["item", "values"]):
        iid = to_int(path, line, row["item"], "item")
        if iid not in by_id:
            fail(path, line, "no item %d" % iid)
        if iid in seen:
            fail(path, line, "item %d listed twice" % iid)
        seen.add(iid)
        lists.append((iid, expand_values(path, line, row["values"])))
    for item in by_id.values():
        if bool(item["allowed"]) != (item["id"] in seen):
            fail(path, 0, "item %d: allowed column disagrees with the lists" % item["id"])
    return lists


def load_symbols(symbols_path, bindings_path, by_id):
    """Symbol numbers of the items and every (symbol, item) binding."""
    bindings = {}
    for line, row in read_rows(symbols_path, ["symbol", "item", "name"]):
        symbol = to_int(symbols_path, line, row["symbol"], "symbol", 1, 1899)
        iid = to_int(symbols_path, line, row["item"], "item")
        if iid not in by_id:
            fail(symbols_path, line, "no item %d" % iid)
        if symbol in bindings:
            fail(symbols_path, line, "symbol %d given twice" % symbol)
        bindings[symbol] = iid
        item = by_id[iid]
        if not item["symbol"] or symbol < item["symbol"]:
            item["symbol"] = symbol
    named = set(bindings.values())
    controls = {}
    for line, row in read_rows(bindings_path, ["symbol", "item"], optional=True):
        symbol = to_int(bindings_path, line, row["symbol"], "symbol", 1, 1899)
        iid = to_int(bindings_path, line, row["item"], "item")
        if iid not in by_id:
            fail(bindings_path, line, "no item %d" % iid)
        if symbol in bindings and bindings[symbol] != iid:
            fail(bindings_path, line, "symbol %d already names item %d" % (symbol, bindings[symbol]))
        bindings[symbol] = iid
        # Several controls may show one item.  The name symbol of an item
        # stays its own; otherwise the first control that binds it names it.
        if iid not in named and iid not in controls:
            controls[iid] = symbol
            by_id[iid]["symbol"] = symbol
    return sorted(bindings.items())


def write_if_changed(out_path, text):
    """Writes the file only when its text changes, so the build does not redo its users."""
    old = None
    if os.path.exists(out_path):
        with open(out_path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(out_path, "w", encoding="utf-8") as f:
            f.write(text)


def emit(out_path, items, maps, allowed, bindings, have_controls):
    lines = []
    w = lines.append
    w("// Generated by settings/gen/items.py from settings/data; do not edit.")
    w('#include "settings/item_table.h"')
    w("")
    w("namespace {")
    w("")
    map_names = {}
    map_arrays = {}
    for iid in sorted(maps):
        entries = []
        for number, lst in enumerate(maps[iid]):
            entries.extend(lst)
            entries.append((0, 0))
        key = tuple(entries)
        if key not in map_arrays:
            name = "kMap%d" % iid
            map_arrays[key] = name
            body = ", ".join("{%d, %d}" % e for e in entries)
            w("const ValueMapEntry %s[] = {%s};" % (name, body))
        map_names[iid] = map_arrays[key]
    w("")
    value_names = {}
    value_arrays = {}
    for iid, values in allowed:
        key = tuple(values)
        if key not in value_arrays:
            name = "kAllowed%d" % iid
            value_arrays[key] = name
            chunks = [", ".join(str(v) for v in values[i:i + 16]) for i in range(0, len(values), 16)]
            w("const INT %s[] = {\n    %s};" % (name, ",\n    ".join(chunks)))
        value_names[iid] = value_arrays[key]
    w("")
    w("} // namespace")
    w("")
    w("const ItemRecordStatic kItemTable[kItemCount] = {")
    for it in items:
        w("    {%d, %d, 0x%08X, %d, %d, %s, %s, %s, %d, 0x%X, %s}," % (
            it["id"], it["symbol"], it["descriptor"], it["offset"], it["persistence"],
            wide(it["ini_section"]), wide(it["ini_key"]),
            map_names.get(it["id"], "nullptr"), it["job_kind"], it["flags"], wide(it["name"])))
    w("};")
    w("")
    w("const TableHeader<const ItemRecordStatic> kItemTableHeader = {kItemCount, kItemTable};")
    w("")
    w("// The bounds settings/item_table.h declares, as the data gives them.")
    first_run = sum(1 for it in items if it["id"] <= FIRST_RUN[1])
    w("static_assert(kItemCount == %d);" % len(items))
    w("static_assert(kItemFirstRunCount == %d);" % first_run)
    w("static_assert(kItemSecondRunFirstId == %d);" % SECOND_RUN[0])
    w("static_assert(kItemLastId == %d);" % items[-1]["id"])
    w("")
    w("const ItemValueList kItemValueLists[kItemValueListCount + 1] = {")
    for iid, values in allowed:
        w("    {%d, %d, %s}," % (iid, len(values), value_names[iid]))
    w("    {0, 0, nullptr},")
    w("};")
    w("")
    w("const ItemSymbolBinding kItemSymbolBindings[] = {")
    for symbol, iid in bindings:
        w("    {%d, %d}," % (symbol, iid))
    w("};")
    w("const WORD kItemSymbolBindingCount = %d;" % len(bindings))
    w("const bool kItemControlBindingsPresent = %s;" % ("true" if have_controls else "false"))
    w("")
    write_if_changed(out_path, "\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="the settings/data folder")
    parser.add_argument("--out", required=True, help="the .cpp file to write")
    args = parser.parse_args()
    data = lambda name: os.path.join(args.data, name)
    try:
        items = load_items(data("items.tsv"))
        by_id = {it["id"]: it for it in items}
        maps = load_value_maps(data("item_value_maps.tsv"), by_id)
        allowed = load_allowed(data("item_allowed_values.tsv"), by_id)
        bindings = load_symbols(data("item_symbols.tsv"), data("control_bindings.tsv"), by_id)
        if len(allowed) != 259:
            fail(data("item_allowed_values.tsv"), 0, "%d lists, the table has 259" % len(allowed))
        emit(args.out, items, maps, allowed, bindings, os.path.exists(data("control_bindings.tsv")))
    except DataError as error:
        print("items.py: " + str(error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
