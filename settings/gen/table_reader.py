"""The one reader of the build's data tables (settings/data/, ui/data/ and
ui/resources/texts/), shared by every generator.

A table is UTF-8 text of tab-separated cells.  Blank lines and lines that
begin with '#' are comments; the first other line is the header and names
the columns exactly; every row has a cell for each column.  A fault stops
the build with the file, the line and the reason.
"""

import os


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
