#!/usr/bin/env python3
"""Emits the built-in item table (items_table.cpp) from the setting records.

Inputs (settings/data/):
  items.tsv               one record per setting item: its id, storage, file
                          key, job kind, groups, the symbols that name it and
                          the controls that edit it
  item_value_maps.tsv     value maps (stored value = option value), with second lists
  item_allowed_values.tsv built-in allowed values, in table order

This module is also the one reader of the records that the other generators
import (load_items), and holds the limits the records are checked against.
Every row is checked; a fault stops the build with file, line and reason.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table_reader import DataError, fail, generator_main, read_table  # noqa: E402  (the one reader of the tables)

TYPE_CODES = {"int8": 1, "int16": 2, "uint32c3": 3, "uint8": 4, "uint16": 5, "uint32": 6,
              "ansi": 10, "utf16": 11}
INT_SIZES = {"int8": 1, "int16": 2, "uint32c3": 4, "uint8": 1, "uint16": 2, "uint32": 4}
AREA_SIZES = {1: 1236, 2: 5264, 3: 3576}
# Where a record that leaves its offset to the generator ('+') is given
# storage, per area: area 1 only in the private part's item storage (the
# header fields before it and the reserved and environment bytes after it
# hold no new items).
HAND_OUT = {1: (368, 1188), 2: (0, 5264), 3: (0, 3576)}
GROUP_FLAGS = {"preset": 0x4, "quality": 0x10, "stamp": 0x40, "secret": 0x100}
# A secret item (a password or key) is never written to a settings file:
# it is text, and it belongs to no group of items a file carries.
SECRET = "secret"
# Item ids come in two runs, each without gaps: from 1, and from 10001.  A
# record whose id is '+' takes the id after the row above it.  The second run,
# the device settings, ends at 10434: the settings files transfer it and the
# compiled description gives it slots as one fixed range, so new settings
# follow the first run.
RUN_STARTS = (1, 10001)
SECOND_RUN_LAST = 10434
# The symbol numbers of the vocabulary (symbols.tsv) run from 1 without gaps;
# the built-in vocabulary holds 1 to 1899, and a name added later takes the
# next number after the last.
SYMBOL_BUILT_IN = 1899
SYMBOL_LAST = 0xFFFF
# Names below this number name settings and messages; from it on, pages,
# their controls (a record's controls column binds the setting a control
# edits) and names added later.
SYMBOL_FIRST_INTERFACE = 484
ITEM_COLUMNS = ["id", "name", "alias", "area", "offset", "size", "type", "bit", "persistence",
                "ini_section", "ini_key", "job_kind", "groups", "value_map", "allowed", "shares",
                "symbols", "controls"]


def to_int(path, line, text, what, low=None, high=None):
    try:
        value = int(text, 10)
    except ValueError:
        fail(path, line, "%s is not a number: %r" % (what, text))
    if (low is not None and value < low) or (high is not None and value > high):
        fail(path, line, "%s %d out of range" % (what, value))
    return value


IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def checked_name(path, line, name, seen, number, twice):
    """name, refused unless it is a C++ name that seen (each name so far with
    its number) lacks; seen takes it.  twice is the reason for a name given
    again, formatted with the earlier number and this one."""
    if not IDENTIFIER.match(name):
        fail(path, line, "%r is not a C++ name" % name)
    if name in seen:
        fail(path, line, "%r %s" % (name, twice.format(seen[name], number)))
    seen[name] = number
    return name


def wide(text):
    """A UTF-16 literal, or nullptr for '-'."""
    if text == "-":
        return "nullptr"
    if any(c in text for c in '"\\') or not text.isprintable():
        raise DataError("unsupported character in %r" % text)
    return 'u"%s"' % text


def symbol_list(path, line, text, what, low, high, names):
    """A comma-separated list of symbols, each a number or a name of
    symbols.tsv (beside the records), or [] for '-'."""
    if text == "-":
        return []
    symbols = []
    for part in text.split(","):
        if part[:1].isdigit():
            symbols.append(to_int(path, line, part, what, low, high))
            continue
        if not names:
            vocabulary = os.path.join(os.path.dirname(path), "symbols.tsv")
            if not os.path.exists(vocabulary):
                fail(path, line, "%s %r is a name, and no symbols.tsv lies beside the records"
                     % (what, part))
            names.update((name, number) for number, name in load_symbol_names(vocabulary).items())
        if part not in names:
            fail(path, line, "%s %r is no name of symbols.tsv" % (what, part))
        symbols.append(to_int(path, line, str(names[part]), "%s %s" % (what, part), low, high))
    return symbols


def load_items(path):
    """The setting records in id order, with ids and storage handed out where
    a record leaves them to the generator ('+') and every byte checked."""
    items = []
    seen = set()
    names = {}  # symbol numbers by name, read when a record names one
    for row in read_table(path, ITEM_COLUMNS):
        line = row["_line"]
        item = {"line": line}
        if row["id"] == "+":
            if not items:
                fail(path, line, "the first record states its id")
            iid = items[-1]["id"] + 1
        else:
            iid = to_int(path, line, row["id"], "id", 1, 65535)
        item["id"] = iid
        if iid in seen:
            fail(path, line, "id %d given twice" % iid)
        if items and iid < items[-1]["id"]:
            fail(path, line, "rows must be in id order")
        if items and iid != items[-1]["id"] + 1 and iid not in RUN_STARTS:
            fail(path, line, "id %d leaves a gap after %d; ids run from %s without gaps"
                 % (iid, items[-1]["id"], " and from ".join(map(str, RUN_STARTS))))
        if iid > SECOND_RUN_LAST:
            fail(path, line, "id %d past %d, the last of the device settings' run; "
                 "a new setting follows the first run" % (iid, SECOND_RUN_LAST))
        if not items and iid != RUN_STARTS[0]:
            fail(path, line, "ids start at %d" % RUN_STARTS[0])
        seen.add(iid)
        for key in ("name", "alias", "ini_section", "ini_key", "shares"):
            if not row[key] or " " in row[key]:
                fail(path, line, "%s must be a word or '-'" % key)
            item[key] = row[key]
        area = to_int(path, line, row["area"], "area", 1, 3)
        size = to_int(path, line, row["size"], "size", 1, 65535)
        offset = None if row["offset"] == "+" else to_int(path, line, row["offset"], "offset", 0, 65535)
        kind = row["type"]
        if kind == "bit":
            if size not in (1, 2, 4):
                fail(path, line, "a bit field is 1, 2 or 4 bytes wide")
            if offset is None:
                if row["bit"] not in ("+", "0"):
                    fail(path, line, "a bit item given new storage is bit 0 of its own field")
                bit = 0
            else:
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
        if offset is not None and offset + size > AREA_SIZES[area]:
            fail(path, line, "value ends beyond area %d (%d bytes)" % (area, AREA_SIZES[area]))
        item.update(area=area, offset=offset, size=size, code=code, bit=bit if kind == "bit" else None)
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
        item["symbols"] = symbol_list(path, line, row["symbols"], "symbol", 1, SYMBOL_LAST, names)
        item["controls"] = symbol_list(path, line, row["controls"], "control symbol",
                                       SYMBOL_FIRST_INTERFACE, SYMBOL_LAST, names)
        item["symbol"] = 0
        items.append(item)
    if not items:
        fail(path, 1, "no records")
    place_storage(path, items)
    check_symbols(path, items)
    return items


def place_storage(path, items):
    """Checks that no two records share storage (but the bits of one field, and
    a record that names the one whose storage it shares), then gives each
    record whose offset is '+' the first free, aligned bytes of its area."""
    owners = {}  # (area, byte) -> records that use it
    by_name = {it["name"]: it for it in items if it["name"] != "-"}

    def shared(a, b):
        if a["code"] >= 16 and b["code"] >= 16 and (a["offset"], a["size"]) == (b["offset"], b["size"]):
            return a["bit"] != b["bit"]
        return by_name.get(a["shares"]) is b or by_name.get(b["shares"]) is a

    def claim(item):
        for byte in range(item["offset"], item["offset"] + item["size"]):
            for other in owners.get((item["area"], byte), []):
                if not shared(item, other):
                    what = "bit %d of " % item["bit"] if item["bit"] == other["bit"] is not None else ""
                    fail(path, item["line"], "%sstorage of area %d byte %d is also item %d %s's (line %d)"
                         % (what, item["area"], byte, other["id"], other["name"], other["line"]))
            owners.setdefault((item["area"], byte), []).append(item)

    for item in items:
        if item["shares"] != "-":
            other = by_name.get(item["shares"])
            if other is None:
                fail(path, item["line"], "shares the storage of %r, which no record names" % item["shares"])
            if item["offset"] is None or not (
                    other["area"] == item["area"] and other["offset"] <= item["offset"]
                    and item["offset"] + item["size"] <= other["offset"] + other["size"]):
                fail(path, item["line"], "does not lie inside the storage of %s, which it shares" % other["name"])
        if item["offset"] is not None:
            claim(item)
    for item in items:
        if item["offset"] is not None:
            continue
        low, high = HAND_OUT[item["area"]]
        align = min(item["size"], 4)
        offset = (low + align - 1) // align * align
        while offset + item["size"] <= high:
            if all((item["area"], b) not in owners for b in range(offset, offset + item["size"])):
                break
            offset += align
        else:
            fail(path, item["line"], "no %d free bytes left for new items in area %d (bytes %d to %d)"
                 % (item["size"], item["area"], low, high - 1))
        item["offset"] = offset
        claim(item)


def check_symbols(path, items):
    """A symbol names one item, and a control edits one."""
    named = {}
    for item in items:
        for kind in ("symbols", "controls"):
            for symbol in item[kind]:
                if symbol in named:
                    fail(path, item["line"], "symbol %d already names item %d"
                         % (symbol, named[symbol]["id"]))
                named[symbol] = item


def load_value_maps(path, by_id):
    maps = {}
    for row in read_table(path, ["item", "list", "entries"]):
        line = row["_line"]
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
    for row in read_table(path, ["item", "values"]):
        line = row["_line"]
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


SYMBOL_COLUMNS = ["number", "name", "kind"]


def load_symbol_rows(path):
    """The rows of the vocabulary's names, each with its number: a row whose
    number is '+' takes the one after the last; every number from 1 on once,
    with at least the built-in ones."""
    rows = [(row["_line"], row) for row in read_table(path, SYMBOL_COLUMNS)]
    numbers = {}
    for line, row in rows:
        if row["number"] != "+":
            number = to_int(path, line, row["number"], "number", 1, SYMBOL_LAST)
            if number in numbers:
                fail(path, line, "number %d used twice" % number)
            numbers[number] = line
    last = max(list(numbers) + [0])
    for line, row in rows:
        if row["number"] == "+":
            last += 1
            if last > SYMBOL_LAST:
                fail(path, line, "no number left after %d" % SYMBOL_LAST)
            row["number"] = str(last)
            numbers[last] = line
        row["number"] = int(row["number"], 10)
    top = max(len(numbers), SYMBOL_BUILT_IN)
    missing = [n for n in range(1, top + 1) if n not in numbers]
    if missing:
        fail(path, 0, "numbers run from 1 to %d without gaps; %d is missing" % (top, missing[0]))
    return rows


MESSAGE_COLUMNS = ["word", "string"]


def load_messages(path, symbol_rows):
    """The messages in table order as (line, number, word, string id): each
    word's name ZPD_<word>Message is a symbol of kind 'message', whose number
    is the message's, and every such symbol is a message."""
    by_name = {row["name"]: row for _, row in symbol_rows}
    messages = []
    words = {}
    for row in read_table(path, MESSAGE_COLUMNS):
        line = row["_line"]
        name = "ZPD_%sMessage" % row["word"]
        symbol = by_name.get(name)
        if symbol is None or symbol["kind"] != "message":
            fail(path, line, "%s is no symbol of kind 'message' in symbols.tsv" % name)
        word = checked_name(path, line, row["word"], words, symbol["number"], "names two messages")
        string = to_int(path, line, row["string"], "string", 0, 65535)
        messages.append((line, symbol["number"], word, string))
    listed = {number for _, number, _, _ in messages}
    for symbol_line, row in symbol_rows:
        if row["kind"] == "message" and row["number"] not in listed:
            fail(path, 0, "symbol %d %s (symbols.tsv:%d) is a message this table does not list"
                 % (row["number"], row["name"], symbol_line))
    return messages


def load_symbol_names(path):
    """The vocabulary's names by number."""
    return {row["number"]: row["name"] for _, row in load_symbol_rows(path)}


def load_symbols(by_id):
    """Every (symbol, item) binding of the records, sorted by symbol.  An item
    takes as its own symbol the lowest name that names it, else the first
    control of its record."""
    bindings = {}
    for item in by_id.values():
        for symbol in item["symbols"] + item["controls"]:
            bindings[symbol] = item["id"]
        if item["symbols"]:
            item["symbol"] = min(item["symbols"])
        elif item["controls"]:
            item["symbol"] = item["controls"][0]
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


def emit_enum(w, name, underlying, comment, rows, function, argument, function_comment=()):
    """An id type: one enumerator per (number, name) row under the comment,
    and the function that gives an id's number, under its own comment."""
    for line in comment:
        w("// " + line)
    w("enum class %s : %s {" % (name, underlying))
    for number, enumerator in rows:
        w("    %s = %d," % (enumerator, number))
    w("};")
    w("")
    for line in function_comment:
        w("// " + line)
    w("constexpr %s %s(%s %s) {" % (underlying, function, name, argument))
    w("    return static_cast<%s>(%s);" % (underlying, argument))
    w("}")
    w("")


def emit_from_number(w, namespace, table, element, type_name, function, comment, numbers):
    """A table's numbers, ascending, and the checked conversion from a number
    read from outside to its id type: a binary search that is empty for a
    number the table lacks.  Every id type's one way from a number."""
    numbers = sorted(numbers)
    w("namespace %s {" % namespace)
    w("inline constexpr %s %s[] = {" % (element, table))
    for i in range(0, len(numbers), 12):
        w("    " + " ".join("%d," % v for v in numbers[i:i + 12]))
    w("};")
    w("} // namespace %s" % namespace)
    w("")
    for line in comment:
        w("// " + line)
    w("constexpr std::optional<%s> %s(DWORD number) {" % (type_name, function))
    w("    const %s* first = %s::%s;" % (element, namespace, table))
    w("    const %s* const end = first + sizeof(%s::%s) / sizeof(%s::%s[0]);"
      % (element, namespace, table, namespace, table))
    w("    const %s* last = end;" % element)
    w("    while (first < last) {")
    w("        const %s* middle = first + (last - first) / 2;" % element)
    w("        if (*middle < number) {")
    w("            first = middle + 1;")
    w("        } else {")
    w("            last = middle;")
    w("        }")
    w("    }")
    w("    if (first == end || *first != number) {")
    w("        return std::nullopt;")
    w("    }")
    w("    return static_cast<%s>(number);" % type_name)
    w("}")
    w("")


def emit(out_path, items, maps, allowed, bindings):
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
    w("const bool kItemControlBindingsPresent = true;")
    w("")
    write_if_changed(out_path, "\n".join(lines) + "\n")


def make(args):
    data = lambda name: os.path.join(args.data, name)
    items = load_items(data("items.tsv"))
    by_id = {it["id"]: it for it in items}
    maps = load_value_maps(data("item_value_maps.tsv"), by_id)
    allowed = load_allowed(data("item_allowed_values.tsv"), by_id)
    bindings = load_symbols(by_id)
    emit(args.out, items, maps, allowed, bindings)


def main():
    return generator_main(__doc__, make, out="the .cpp file to write")

if __name__ == "__main__":
    sys.exit(main())
