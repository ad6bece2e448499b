"""The one reader of the build's data tables (settings/data/, ui/data/ and
ui/resources/texts/), shared by every generator.

A table is UTF-8 text of tab-separated cells.  Blank lines and lines that
begin with '#' are comments; the first other line is the header and names
the columns exactly; every row has a cell for each column.  A fault stops
the build with the file, the line and the reason.
"""

import argparse
import os
import sys


class DataError(Exception):
    """A fault in a data table; its text names the file, the line and the reason."""


def fail(path, line, reason):
    raise DataError("%s:%d: %s" % (os.path.basename(str(path)), line, reason))


def read_table(path, columns, optional=False, markers=()):
    """The rows of the table at path as dicts of the columns, each with its
    line number under '_line'.  A line holding one of markers alone gives
    {marker: True, '_line': n}.  An optional table that does not exist has
    no rows."""
    path = str(path)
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
                if cells != columns:
                    fail(path, number, "header must be: " + "<TAB>".join(columns))
                header = cells
                continue
            if len(cells) == 1 and cells[0] in markers:
                rows.append({cells[0]: True, "_line": number})
                continue
            if len(cells) != len(columns):
                fail(path, number, "expected %d fields, found %d" % (len(columns), len(cells)))
            row = dict(zip(columns, cells))
            row["_line"] = number
            rows.append(row)
    if header is None:
        fail(path, 1, "no header line")
    return rows


def generator_main(doc, make, inputs=(("--data", "the settings/data folder"),),
                   out="the file to write"):
    """The command line every table generator shares: its inputs and --out,
    each required, the folder of --out made, and make(args) run; a fault in
    a table is printed as "<generator>: <file>:<line>: <reason>" and gives
    status 1.  The generator's first docstring line is its --help."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for option, help_text in inputs:
        parser.add_argument(option, required=True, help=help_text)
    parser.add_argument("--out", required=True, help=out)
    args = parser.parse_args()
    try:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        make(args)
    except DataError as error:
        print("%s: %s" % (os.path.basename(sys.argv[0]), error), file=sys.stderr)
        return 1
    return 0
