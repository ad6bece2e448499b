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

The number decides, not the name's ending: a constant whose name or comment
names the very item of its number (`kItemPaperSize = 8` and item 8 is
`dmPaperSize`; `kSlotLength = 917; // wdmFreeSizeLength`) is refused whatever
its name ends in.  Only a number that is not the item its name or comment
names may be a count, size, length or index (`kItemValueListCount = 259`).

Calls too: an item function (`StgGetItem`, `StgSetItem`, `StgFindItem`, ...)
whose item argument is a bare number of the item table, and a page id compared
with a bare number of the page table (`pageId == 1020`), are refused.
Prints each declaration or call refused as file:line: reason and exits 1 when
there is one.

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
    items, item_names = {}, set()
    for row in table(data / "items.tsv", 3):
        names = {n for n in row[1:3] if n != "-"}
        items[int(row[0])] = names
        item_names.update(names)
    pages = {int(r[0]): r[1] for r in table(data / "pages.tsv", 2)}
    kinds = {int(r[0]) for r in table(data / "control_kinds.tsv", 1)}
    return items, item_names, pages, kinds


# Functions whose second argument is a setting item's id.
ITEM_CALL = re.compile(
    r"\b(?P<function>Stg(?:Get|Set|Find|SetCommon|GetBaseline|SetBaseline|ClampOrReset|Validate)Item"
    r"(?:Option|Name|Value)?|StgCheckItemValue|StgIsItemValueAllowed)"
    r"\(\s*[^,()]+,\s*(?P<value>0x[0-9A-Fa-f]+|\d+)[uUlL]*\s*[,)]")
# A page id compared with a number: "pageId == 1020", "page->pageId != 1003".
PAGE_COMPARE = re.compile(r"\b\w*[pP]age(?:Id)?\s*[!=]=\s*(?P<value>\d+)\b")


def core(name: str) -> str:
    """A name without its prefixes: ZPD_, k, dm, zdm, wdm and Item."""
    name = re.sub(r"^ZPD_", "", name)
    name = re.sub(r"^(?:k|zdm|wdm|dm)(?=[A-Z])", "", name)
    return name.replace("Item", "").lower()


def names_item(name: str, words: set, item: set) -> bool:
    """Whether a constant's name or comment names the item of its number."""
    if words & item:
        return True
    own = core(name)
    return any(own == core(n) or len(core(n)) >= 6 and (own.endswith(core(n)) or core(n).endswith(own))
               for n in item)


def refusals(text: str, items, item_names, pages, kinds):
    for number, line in enumerate(text.splitlines(), 1):
        code, _, comment = line.partition("//")
        named = COMMENT_NAME.match(comment)
        words = {named.group(1)} if named else set()
        for m in DECLARATION.finditer(code):
            name, value = m.group("name"), int(m.group("value"), 0)
            if name in OTHER_NUMBERS:
                continue
            counted = NOT_A_NUMBER.search(name) is not None
            if value in items and (names_item(name, words, items[value]) or
                                   not counted and (ITEM_NAME.search(name) or words & item_names)):
                yield number, "%s = %d declares a setting item; write ItemId(SettingItem::...)" % (name, value)
            elif counted:
                continue
            elif value in pages and (PAGE_NAME.search(name) or any(w.startswith("IDD_") for w in words)):
                yield number, "%s = %d declares a page; write PageId(UiPage::...)" % (name, value)
            elif value in kinds and "Kind" in name and m.group("type") == "WORD":
                yield number, "%s = %d declares a control kind; write KindId(ControlKind::...)" % (name, value)
        for m in ITEM_CALL.finditer(code):
            value = int(m.group("value"), 0)
            if value in items:
                yield number, "%s names item %d by its number; write ItemId(SettingItem::...)" % (
                    m.group("function"), value)
        for m in PAGE_COMPARE.finditer(code):
            value = int(m.group("value"))
            if value in pages:
                yield number, "page %d compared by its number; write PageId(UiPage::%s)" % (value, pages[value])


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
    ("constexpr DWORD kItemPaperSize = 8;", True),
    ("constexpr DWORD kItemPaperSize = 8;     // dmPaperSize", True),
    ("    kItemOutPaperSize = 46,", True),
    ("constexpr DWORD kPaperSize = 8; // dmPaperSize", True),
    ("constexpr DWORD kSlotLength = 917; // wdmFreeSizeLength", True),
    ("constexpr DWORD kChapterCount = 996; // wdmChapterNum", True),
    ("    kItemPreviewFlag = 561,", True),
    ("    const bool apiUse = StgGetItem(ctx, 243) != 0;", True),
    ("    StgSetItem(ctx, 14, value);", True),
    ("    ItemRecord* userCode = StgFindItem(ctx, 203);", True),
    ("    return pageId != 1020 && pageId != 1025 ? TRUE : FALSE;", True),
    ("    if (page->pageId == 1003) {", True),
    ("    StgSetItem(ctx, ItemId(SettingItem::dmPrintQuality), value);", False),
    ("    DWORD low = StgItemToDisplay(ctx, 0, minDots);", False),
    ("    if (page->pageId == PageId(UiPage::ZPD_IDD_EDIT)) {", False),
    ("constexpr DWORD kItemValueListCount = 259;", False),
    ("constexpr std::size_t kStoredItemReadBufferSize = 1044;", False),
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
