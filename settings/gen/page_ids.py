#!/usr/bin/env python3
"""Emits the typed page, control and control-kind ids (settings/page_ids.h).

Inputs (settings/data/): pages.tsv, one row per interface page;
controls.tsv, the controls of each page; control_kinds.tsv, one row per
control kind.  Each page becomes one enumerator of `enum class UiPage`, named
by its symbolic name; each control id one enumerator of `enum class
UiControl`, named by the first name in table order that names that id alone
(a radio group's name names several ids), else `Control<id>`; each kind one
enumerator of `enum class ControlKind`.  `PageId()`, `ControlId()` and
`KindId()` are the one conversion to the number a record or a window
message carries; `UiPageFromNumber()` and `UiControlFromNumber()` the one
way back from a number read from outside (a window message, a person's
script, a record of the tables), empty for a number no page or control has.  A name that is no C++ name or names two things, a page or
kind given twice and a control of a page or kind that the tables do not
hold stop the build with file, line and reason.  row_blocks.tsv gives the
rows of a page that stay together (`kRowBlocks`); a block whose controls
its page does not hold stops the build too.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table_reader import fail, generator_main, read_table  # noqa: E402
from items import checked_name, emit_enum, emit_from_number, to_int, write_if_changed  # noqa: E402


def load_numbered(path, key, columns):
    """[(number, name)] of a table whose rows each name one number, in file order."""
    rows, names, numbers = [], {}, set()
    for row in read_table(path, columns):
        line = row["_line"]
        number = to_int(path, line, row[key], key, 1, 65535)
        if number in numbers:
            fail(path, line, "%s %d given twice" % (key, number))
        numbers.add(number)
        rows.append((number, checked_name(path, line, row["name"], names, number,
                                          "names {0} and {1}")))
    return rows


def load_controls(path, pages, kinds):
    """[(control id, name)] in order of first appearance, checked against pages and kinds."""
    table = []
    for row in read_table(path, ["page", "control", "name", "kind"]):
        line = row["_line"]
        page = to_int(path, line, row["page"], "page", 1, 65535)
        control = to_int(path, line, row["control"], "control", 1, 65535)
        kind = to_int(path, line, row["kind"], "kind", 0, 65535)
        if page not in pages:
            fail(path, line, "page %d is not in pages.tsv" % page)
        if kind not in kinds:
            fail(path, line, "kind %d is not in control_kinds.tsv" % kind)
        table.append((line, control, row["name"]))
    ids_of = {}
    for _, control, name in table:
        ids_of.setdefault(name, set()).add(control)
    first = {}
    for line, control, name in table:
        if control not in first or (first[control][1] is None and len(ids_of[name]) == 1):
            first[control] = (line, name if len(ids_of[name]) == 1 else None)
    seen = {}
    return sorted((control, checked_name(path, line, name or "Control%d" % control, seen, control,
                                          "names {0} and {1}"))
                  for control, (line, name) in first.items())


def load_blocks(path, pages, controls_path):
    """[(page, first, last, rows)] of the row blocks, each control one of its page."""
    held = {(int(r["page"]), int(r["control"])) for r in read_table(controls_path, ["page", "control", "name", "kind"])}
    blocks = []
    for row in read_table(path, ["page", "first", "last", "rows"]):
        line = row["_line"]
        page = to_int(path, line, row["page"], "page", 1, 65535)
        if page not in pages:
            fail(path, line, "page %d is not in pages.tsv" % page)
        ends = []
        for key in ("first", "last"):
            control = to_int(path, line, row[key], key, 1, 65535)
            if (page, control) not in held:
                fail(path, line, "control %d is no control of page %d in controls.tsv" % (control, page))
            ends.append(control)
        rows = to_int(path, line, row["rows"], "rows", 1, 16)
        blocks.append((page, ends[0], ends[1], rows))
    return blocks


def emit_blocks(w, blocks, page_names, control_names):
    w("// Rows of a page that stay together in one column, from the row of `first`")
    w("// to the row of `last`, `rows` rows of the form high at most")
    w("// (settings/data/row_blocks.tsv): the page's layout moves them as one.")
    w("struct RowBlock {")
    w("    UiPage page;")
    w("    UiControl first;")
    w("    UiControl last;")
    w("    int rows;")
    w("};")
    w("inline constexpr RowBlock kRowBlocks[] = {")
    for page, first, last, rows in blocks:
        w("    {UiPage::%s, UiControl::%s, UiControl::%s, %d}," % (page_names[page], control_names[first],
                                                                 control_names[last], rows))
    w("};")
    w("")


def emit(out_path, pages, controls, kinds, blocks):
    lines = []
    w = lines.append
    w("// Generated by settings/gen/page_ids.py from settings/data/pages.tsv, controls.tsv")
    w("// and control_kinds.tsv; do not edit.")
    w("#pragma once")
    w("")
    w('#include "platform/kernel/types.h"')
    w("")
    w("#include <optional>")
    w("")
    emit_enum(w, "UiPage", "WORD",
              ["The interface pages by name: one enumerator per row of the page table."],
              pages, "PageId", "page")
    emit_enum(w, "UiControl", "WORD",
              ["The control ids by name (Control<id>: an id only a radio group names)."],
              controls, "ControlId", "control")
    emit_enum(w, "ControlKind", "WORD",
              ["The control kinds by name: one enumerator per kind of the kind table."],
              kinds, "KindId", "kind")
    emit_blocks(w, blocks, dict(pages), dict(controls))
    emit_from_number(w, "page_ids", "kUiPageNumbers", "WORD", "UiPage", "UiPageFromNumber",
                     ["The page a number read from outside (a person's script, a record of the",
                      "tables) names; empty for a number no page has.  The one way from a",
                      "number to a page."],
                     [number for number, _ in pages])
    emit_from_number(w, "page_ids", "kUiControlNumbers", "WORD", "UiControl", "UiControlFromNumber",
                     ["The control a number read from outside (a window message's control id,",
                      "a person's script, a record of the tables) names; empty for a number no",
                      "control has.  The one way from a number to a control."],
                     [number for number, _ in controls])
    write_if_changed(out_path, "\n".join(lines))


def make(args):
    pages = load_numbered(os.path.join(args.data, "pages.tsv"), "page",
                          ["page", "name", "flags", "help"])
    kinds = load_numbered(os.path.join(args.data, "control_kinds.tsv"), "kind",
                          ["kind", "name", "control"])
    controls = load_controls(os.path.join(args.data, "controls.tsv"),
                             {p for p, _ in pages}, {k for k, _ in kinds})
    blocks = load_blocks(os.path.join(args.data, "row_blocks.tsv"), {p for p, _ in pages},
                         os.path.join(args.data, "controls.tsv"))
    emit(args.out, pages, controls, kinds, blocks)


def main():
    return generator_main(__doc__, make, out="the header to write")

if __name__ == "__main__":
    sys.exit(main())
