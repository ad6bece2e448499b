#!/usr/bin/env python3
"""Generates the device-query code maps from settings/data/device_answer_maps.tsv.

Each map becomes a static array of {value, device code} records in file
order, ended by a record of value 0.  A bad row is reported with its line
and reason."""
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table_reader import DataError, fail, read_table  # noqa: E402

MAPS = {
    "tray_installed": "StgGetTrayCodeMap1",
    "tray_orientation": "StgGetTrayCodeMap2",
    "tray_paper": "StgGetTrayCodeMap3",
    "tray_media": "StgGetTrayCodeMap4",
    "tray_lock": "StgGetTrayCodeMap5",
    "tray_source": "StgGetTrayCodeMap6",
    "paper": "StgGetPaperCodeMap",
    "paper_rotated": "StgGetPaperCodeMapAlt",
    "media": "StgGetMediaCodeMap",
    "option": "StgGetDeviceQueryItemMap",
}


def read_maps(src):
    """The map rows by map name, and the tray priority as (position, code, line)."""
    rows = {k: [] for k in MAPS}
    priority = []
    for row in read_table(src, ["map", "code", "value"]):
        n = row["_line"]
        name = row["map"]
        try:
            code, value = int(row["code"]), int(row["value"])
        except ValueError:
            fail(src, n, "code and value must be decimal numbers")
        if not (0 <= code <= 0xFFFFFFFF) or not (1 <= value <= 0xFFFFFFFF):
            fail(src, n, "code or value out of range (value 0 ends a map)")
        if name == "tray_priority":
            priority.append((value, code, n))
        elif name in MAPS:
            rows[name].append((value, code))
        else:
            fail(src, n, "unknown map '%s'" % name)
    return rows, priority


def main():
    src, out = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        rows, priority = read_maps(src)
    except DataError as error:
        sys.exit(str(error))
    priority.sort()
    for i, (pos, code, n) in enumerate(priority):
        if pos != i + 1:
            sys.exit(f"{src.name}:{n}: tray priority positions must run 1, 2, 3, ...")
        if code == 0:
            sys.exit(f"{src.name}:{n}: tray code 0 ends the priority table")
    o = ["// Generated from settings/data/device_answer_maps.tsv; do not edit.",
         '#include "settings/device_code_maps.h"', "", "namespace {"]
    for key, fn in MAPS.items():
        o.append(f"constexpr DeviceCodeRecord k_{key}[] = {{")
        o += [f"    {{{v}u, {c}u}}," for v, c in rows[key]]
        o.append("    {0u, 0u}};")
    o.append("constexpr DeviceCodeRecord kEmpty[] = {{0u, 0u}};")
    o.append("} // namespace")
    o.append("")
    for key, fn in MAPS.items():
        o.append(f"const DeviceCodeRecord* {fn}(DWORD) {{ return k_{key}; }}")
    for i in range(1, 7):
        o.append(f"const DeviceCodeRecord* StgGetTrayCodeOverride{i}(DWORD) {{ return kEmpty; }}")
    o.append("const DWORD kTrayPriorityTable[] = {" +
             ", ".join(f"{c}u" for _, c, _ in priority) + ", 0u};")
    o.append(f"const DWORD kTrayPriorityCount = {len(priority)};")
    out.write_text("\n".join(o) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
