#!/usr/bin/env python3
"""Refuses a setting item, page or control kind declared again by its number.

Code names a setting item `SettingItem::<name>` (settings/item_ids.h), a page
`UiPage::<name>` and a control kind `ControlKind::<name>` (settings/page_ids.h),
all generated from the tables under settings/data/.  Outside tests/, fuzz/ and
bench/, this check refuses a named constant (`kName = <integer>`) that
declares one of these numbers again:

- an item: the number is a setting item id (items.tsv) and the constant's name
  holds `Item` (not `Items`), or its comment names a setting item;
- a page: the number is a page id (pages.tsv) and the name holds `Page`,
  `Dialog`, `Dlg` or `Sheet`, or its comment names a page (`ZPD_IDD_...`);
- a kind: the number is a control kind (control_kinds.tsv) and the constant,
  of type WORD, has `Kind` in its name.

A count, size, length or index (`...Count`, `...Size`, `...Length`,
`...Index`, `...Digits`) is not a number of the tables.  Prints each
declaration refused as file:line: reason and exits 1 when there is one.

Usage: check_names.py [SOURCE_DIR]
       check_names.py --self-test SOURCE_DIR  (the rule on a table of lines)
"""
import pathlib
import re
import sys

OUTSIDE = {"tests", "fuzz", "bench", "build", "build-asan", "companions", "scripts", "docs", "data"}
DECLARATION = re.compile(
    r"(?:\b(?P<type>[A-Za-z_][\w:]*)\s+)?\b(?P<name>k[A-Z]\w*)\s*=\s*(?P<value>0x[0-9A-Fa-f]+|\d+)[uUlL]*\s*(?=[,;])")
# A comment that is an item's name names that item ("// zdmPresetNo", also
# followed by a comma, a semicolon or dots); one that goes on in words
# describes a value of it ("// zdmScaleType: zoom", "// dmPaperSize and ...").
COMMENT_NAME = re.compile(r"^\s*(?:ZPD_)?(\w+)\s*(?:$|[,;]|\.\.)")
NOT_A_NUMBER = re.compile(r"(Count|Size|Length|Len|Index|Digits|Bytes|Chars|Offset)$|Flag")
# Constants whose name holds "Item" or "Kind" but that number something else.
OTHER_NUMBERS = {
    "kCfgItemRead": "a result of reading one item of a settings file",
    "kCfgItemOutOfRange": "a result of reading one item of a settings file",
    "kCfgItemLocked": "a result of reading one item of a settings file",
    "kRuleWordItem": "the kind of a rule word that reads an item",
    "kCommandNodeItem": "the kind of a command node that names an item",
    "kDscRuleItem": "the kind of a rule word that reads an item",
    "kFmEventBeforeItemWrite": "a module event code",
    "kFmEventBeforeItemRead": "a module event code",
    "kFmEventItemSelect": "a module event code",
    "kItemChangeMark": "bits of an item record's flags",
    "kItemChangeMarks": "bits of an item record's flags",
    "kItemGroupPreset": "a bit of an item record's flags",
    "kItemGroupQuality": "a bit of an item record's flags",
    "kItemGroupStamp": "a bit of an item record's flags",
    "kItemSecret": "a bit of an item record's flags",
    "kAppendItemText": "a way of joining a string to an item's text",
    "kLongestItemId": "the digits of the longest item id",
    "kRefreshDialogKind": "the kind of sub-dialog the refresh notice runs as",
}
ITEM_NAME = re.compile(r"Item(?!s)")
PAGE_NAME = re.compile(r"Page|Dialog|Dlg|Sheet")


def table(path: pathlib.Path, columns: int) -> list[list[str]]:
    rows = []
    header = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        if not header:
            header = True
            continue
        rows.append(line.split("\t")[:columns])
    return rows


def load(source: pathlib.Path):
    data = source / "settings" / "data"
    items, item_names = set(), set()
    for row in table(data / "items.tsv", 3):
        items.add(int(row[0]))
        item_names.update(n for n in row[1:3] if n != "-")
    pages = {int(r[0]): r[1] for r in table(data / "pages.tsv", 2)}
    kinds = {int(r[0]) for r in table(data / "control_kinds.tsv", 1)}
    return items, item_names, pages, kinds


def refusals(text: str, items, item_names, pages, kinds):
    for number, line in enumerate(text.splitlines(), 1):
        code, _, comment = line.partition("//")
        named = COMMENT_NAME.match(comment)
        words = {named.group(1)} if named else set()
        for m in DECLARATION.finditer(code):
            name, value = m.group("name"), int(m.group("value"), 0)
            if NOT_A_NUMBER.search(name) or name in OTHER_NUMBERS:
                continue
            if value in items and (ITEM_NAME.search(name) or words & item_names):
                yield number, "%s = %d declares a setting item; write ItemId(SettingItem::...)" % (name, value)
            elif value in pages and (PAGE_NAME.search(name) or any(w.startswith("IDD_") for w in words)):
                yield number, "%s = %d declares a page; write PageId(UiPage::...)" % (name, value)
            elif value in kinds and "Kind" in name and m.group("type") == "WORD":
                yield number, "%s = %d declares a control kind; write KindId(ControlKind::...)" % (name, value)


# Lines the rule refuses (True) or lets pass (False).
RULE_CASES = [
    ("constexpr DWORD kItemPresetNo = 37;", True),
    ("constexpr DWORD kItemPresetNo = 37u;  // zdmPresetNo", True),
    ("    kItemCollate = 19,", True),
    ("constexpr DWORD kSource = 13;       // dmDefaultSource", True),
    ("constexpr DWORD kSlotOrient = 919; // wdmFreeSizeOrient", True),
    ("constexpr WORD kTrayPaperFirst = 10175;   // zdmTray1Paper..", True),
    ("constexpr DWORD kPresetNo = 37;           // zdmPresetNo, signed 8-bit", True),
    ("constexpr WORD kFmPresetPage = 1001;", True),
    ("constexpr WORD kSavePage = 4009;", True),
    ("constexpr WORD kKindSpin = 23;", True),
    ("constexpr WORD kNumericEditKind = 63;", True),
    ("constexpr DWORD kItemPresetNo = ItemId(SettingItem::zdmPresetNo);", False),
    ("constexpr WORD kKindSpin = KindId(ControlKind::Spin);", False),
    ("constexpr LONG_PTR kScaleTypeZoom = 1; // zdmScaleType: one zoom for both axes", False),
    ("constexpr LONG kUserPaper = 256;     // dmPaperSize and dmDefaultSource: the driver's own", False),
    ("constexpr DWORD kItemCount = 736;", False),
    ("constexpr WORD kPageFlagsBitmapBrowse = 0x0400;", False),
    ("constexpr DWORD64 kItemSecret = 256;", False),
    ("constexpr INT kPosterKind = 9;", False),
    ("constexpr DWORD kTimeout = 37;", False),
]


def self_test(source: pathlib.Path) -> int:
    tables = load(source)
    failed = 0
    for line, refused in RULE_CASES:
        if bool(list(refusals(line, *tables))) != refused:
            print("%s: %s" % ("passed" if refused else "refused", line))
            failed += 1
    return 1 if failed else 0


def main() -> int:
    if len(sys.argv) > 2 and sys.argv[1] == "--self-test":
        return self_test(pathlib.Path(sys.argv[2]))
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    items, item_names, pages, kinds = load(source)
    found = 0
    for path in sorted(source.rglob("*")):
        relative = path.relative_to(source)
        if path.suffix not in (".cpp", ".h") or relative.parts[0] in OUTSIDE or len(relative.parts) < 2:
            continue
        for number, reason in refusals(path.read_text(encoding="utf-8", errors="replace"),
                                       items, item_names, pages, kinds):
            print("%s:%d: %s" % (relative, number, reason))
            found += 1
    if found:
        print("%d numbers of the item, page and kind tables declared by hand" % found)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
