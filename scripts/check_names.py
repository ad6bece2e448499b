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
`dmPaperSize`; `kSlotLength = 917; // wdmFreeSizeLength`; `kTrayPaper = 10175`,
every word of its name standing for a word of `zdmTray1Paper`) is refused
whatever its name ends in.  Only a number that is not the item its name or
comment names may be a count, size, length or index (`kItemValueListCount =
259`).  Several constants on one line are judged each, a comment's list of
names naming them in turn (`kA = 37, kB = 19; // zdmPresetNo, dmCollate`).

The compiler guards the item calls themselves: `StgGetItem`, `StgSetItem`,
`StgFindItem`, `StgGetItemName`, `StgGetBaselineItem`, `StgGetLockDefaultItem`,
`StgSetBaselineItem`, `StgGetItemOption`, `StgSetItemOption`,
`StgSetItemFromResource`, the value checks and validation (`StgCheckItemValue`,
`StgIsItemValueAllowed`, `StgValidateItem`, `StgClampOrResetItem` and their
plain forms) and the common block's `StgSetCommonItem` take a `SettingItem`
and refuse any number (the `item_type_plants` test plants each way of handing
them one).  What it
cannot see is a number that never reaches them: a constant compared with an
item record's id, handed to a call that still takes an id, or turned into an
item by a cast.  So the check refuses besides:

- a cast or brace that makes a number an item (`static_cast<SettingItem>(12)`,
  `SettingItem{12}`, `SettingItem(12)`): a number read from outside becomes an
  item through `SettingItemFromNumber`, which refuses a number no item has;
- a constant, or a number in the braces of a constant array, that a call
  still taking an id takes as its item (`ApiWriteStatusSetting(ctx, kTrayPaper
  + slot, ...)`, `ApiStatusValueAllowed(ctx, kMatchingItems[i], ...)`), when it is a
  number of the item table, whatever its name; a header's constant by a call
  in any file, a source's by a call in that source;
- such a call whose item argument is a bare number of the item table, and a
  page id compared with a bare number of the page table (`pageId == 1020`);
- a cast or brace that makes a number a page or a control
  (`static_cast<UiControl>(2007)`, `UiPage{id}`): the calls that take a page
  or a control take a `UiPage` or a `UiControl` (the `page_control_type_plants`
  test plants each way of handing them a number), a number from outside
  becomes one through `UiPageFromNumber` or `UiControlFromNumber`, and a
  record's number through `PageOf` or `ControlOf` (settings/ui_records.h, the
  one place that casts);
- likewise a cast or brace that makes a number a symbol or a message
  (`static_cast<Symbol>(212)`, `Message{n}`): the symbol and message lookups,
  and the item calls that name an item by its symbol, take a `Symbol` or a
  `Message` (settings/symbol_ids.h; the
  `symbol_type_plants` test plants each way of handing them a number), and a
  number becomes one through `SymbolFromNumber` or `MessageFromNumber`, a
  record's through `SymbolOf`;
- likewise a cast or brace that makes a number a string id
  (`static_cast<TextId>(153)`, `TextId{option}`): the string calls take a
  `TextId` (settings/text_ids.h; the `text_type_plants` test plants each way
  of handing them a number), and a number from outside (an option value, a
  list entry's item data, a record's 16-bit field) becomes one through
  `TextIdFromNumber` or `TextIdFromOption`, empty for a number no string has;
- a file on the list of by-id callers below that makes no by-id call any
  more, or is gone: the list names only the callers left.
Prints each declaration or call refused as file:line: reason and exits 1 when
there is one.

Usage: check_names.py [SOURCE_DIR]
       check_names.py --self-test SOURCE_DIR  (the rule on a table of lines)
"""
import argparse
import pathlib
import re
import sys

OUTSIDE = {"tests", "fuzz", "bench", "build", "build-asan", "build-coverage", "companions", "scripts", "docs", "data"}
DECLARATION = re.compile(
    r"(?:\b(?P<type>[A-Za-z_][\w:]*)\s+)?\b(?P<name>k[A-Z]\w*)\s*=\s*(?P<value>0x[0-9A-Fa-f]+|\d+)[uUlL]*\s*(?=[,;])")
# A comment that is an item's name names that item ("// zdmPresetNo", also
# followed by a comma, a semicolon or dots); one that goes on in words
# describes a value of it ("// zdmScaleType: zoom", "// dmPaperSize and ...").
COMMENT_NAMES = re.compile(r"^\s*(?:ZPD_)?\w+(?:\s*,\s*(?:ZPD_)?\w+)*\s*(?=$|[,;]|\.\.)")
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
    sys.path.insert(0, str(data.parent / "gen"))
    import items as setting_records  # the one reader of the setting records

    for record in setting_records.load_items(str(data / "items.tsv")):
        names = {n for n in (record["name"], record["alias"]) if n != "-"}
        items[record["id"]] = names
        item_names.update(names)
    pages = {int(r[0]): r[1] for r in table(data / "pages.tsv", 2)}
    kinds = {int(r[0]) for r in table(data / "control_kinds.tsv", 1)}
    return items, item_names, pages, kinds


# The status calls, which still take an item id after their first argument
# (ApiWriteStatusSetting(ctx, item, value)).
ITEM_AT = (r"\b(?P<function>Api(?:Read|Write)StatusSetting|ApiStatusValueAllowed)"
           r"\(\s*[^,()]+,\s*")
# An item call naming its item by a bare number.
ITEM_CALL = re.compile(ITEM_AT + r"(?P<value>0x[0-9A-Fa-f]+|\d+)[uUlL]*\s*[,)]")
# A constant as the item of such a call: "ApiWriteStatusSetting(ctx, kTrayPaper + slot, v)",
# "ApiStatusValueAllowed(ctx, kMatchingItems[i], v)".
ITEM_ARGUMENT = re.compile(ITEM_AT + r"(?:static_cast<\w+>\(\s*)?(?P<name>k[A-Z]\w*)\b")
# The item calls by a bare id (settings/item_access_by_id.h) and the files
# that may make them: the table code that maps ids to ids, and the callers
# that still walk runs of ids, each to name its items in its turn.  A file
# not listed names its items by SettingItem.
BY_ID_CALL = re.compile(r"\b(?P<function>Stg\w+OfId)\(")
BY_ID_FILES = {
    # The table code.
    "settings/item_access_by_id.h",
    "settings/item_access.cpp",
    "settings/item_lookup.cpp",
    "settings/item_option.cpp",
}
# A number or a named constant made an item by a cast or a brace:
# "static_cast<SettingItem>(12)", "SettingItem{kCopies}", "(SettingItem)12".
ITEM_CAST = re.compile(r"(?:static_cast<\s*SettingItem\s*>\s*\(|\bSettingItem\s*[({]|\(\s*SettingItem\s*\))"
                       r"\s*(?P<value>0x[0-9A-Fa-f]+|\d+|k[A-Z]\w*)")
# A constant array and the text of its braces: "kItems[4] = {133, 961}".
ARRAY = re.compile(r"\b(?P<name>k[A-Z]\w*)\s*\[[^\]]*\]\s*=\s*\{(?P<body>[^{}]*)\}")
NUMBER = re.compile(r"(?<![\w.])(?:0x[0-9A-Fa-f]+|\d+)(?![\w.])")
# A number, a constant or an expression made a page, a control, a symbol or a
# message by a cast or a brace: "static_cast<UiControl>(2007)", "UiPage{id}",
# "(UiControl)n", "Symbol{212}", "static_cast<Message>(n)", "TextId{153}".
ID_KINDS = r"UiPage|UiControl|Symbol|Message|TextId"
ID_CAST = re.compile(r"(?:static_cast<\s*(?P<a>%s)\s*>\s*\(|\b(?P<b>%s)\s*[({]"
                     r"|\(\s*(?P<c>%s)\s*\)\s*[\w(])" % (ID_KINDS, ID_KINDS, ID_KINDS))
# What each kind is called, and how a number and a record become one.
ID_CAST_WAYS = {
    "UiPage": ("page", "UiPageFromNumber", "PageOf"),
    "UiControl": ("control", "UiControlFromNumber", "ControlOf"),
    "Symbol": ("symbol", "SymbolFromNumber", "SymbolOf"),
    "Message": ("message", "MessageFromNumber", "the record's message"),
    "TextId": ("string id", "TextIdFromNumber", "TextIdFromNumber at its reader"),
}
# The one file that turns a record's number into its page or control.
ID_CAST_FILES = {"settings/ui_records.h"}
# A page id compared with a number: "pageId == 1020", "page->pageId != 1003".
PAGE_COMPARE = re.compile(r"\b\w*[pP]age(?:Id)?\s*[!=]=\s*(?P<value>\d+)\b")


def core(name: str) -> str:
    """A name without its prefixes: ZPD_, k, dm, zdm, wdm and Item."""
    name = re.sub(r"^ZPD_", "", name)
    name = re.sub(r"^(?:k|zdm|wdm|dm)(?=[A-Z])", "", name)
    return name.replace("Item", "").lower()


def name_words(name: str) -> list[str]:
    """The words of a name without its prefixes, in lower case: kTrayPaper is
    tray, paper; zdmTray1Paper is tray, 1, paper."""
    name = re.sub(r"^ZPD_", "", name)
    name = re.sub(r"^(?:k|zdm|wdm|dm)(?=[A-Z])", "", name)
    return [w.lower() for w in re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+", name)]


def same_word(mine: str, theirs: str) -> bool:
    """A word of a constant's name stands for a word of an item's name: the
    same, or one the start of the other of four letters or more (Orient,
    Orientation)."""
    shorter = min(len(mine), len(theirs))
    return mine == theirs or shorter >= 4 and (mine.startswith(theirs) or theirs.startswith(mine))


def names_item(name: str, words: set, item: set) -> bool:
    """Whether a constant's name or comment names the item of its number: the
    comment names it, the name is the item's name less its prefixes, or every
    word of the name stands for a word of the item's name (kFuncNup for
    zdmFuncSelectNup; a lone word needs five letters)."""
    if words & item:
        return True
    own = core(name)
    if any(own == core(n) or len(core(n)) >= 6 and (own.endswith(core(n)) or core(n).endswith(own))
           for n in item):
        return True
    mine = [w for w in name_words(name) if w != "item"]
    if not mine or len(mine) == 1 and len(mine[0]) < 5:
        return False
    return any(all(any(same_word(w, t) for t in name_words(n)) for w in mine) for n in item)


def item_arguments(text: str) -> set:
    """Names of constants passed as the item of an item call, alone, in a sum
    or indexed (kTrayPaper + slot, kMatchingItems[i])."""
    return {m.group("name") for m in ITEM_ARGUMENT.finditer(text)}


def array_refusals(text: str, items, used: set):
    """Bare item numbers in the braces of a constant array whose elements an
    item call takes."""
    for m in ARRAY.finditer(text):
        if m.group("name") not in used or m.group("name") in OTHER_NUMBERS:
            continue
        for n in NUMBER.finditer(m.group("body")):
            value = int(n.group(0), 0)
            if value in items:
                line = text.count("\n", 0, m.start("body") + n.start()) + 1
                yield line, "%s holds item %d by its number; write SettingItem::..." % (
                    m.group("name"), value)


def refusals(text: str, items, item_names, pages, kinds, used: set = frozenset()):
    """What the check refuses in a text; used names the constants that item
    calls anywhere take as their item."""
    yield from array_refusals(text, items, used | item_arguments(text))
    used = used | item_arguments(text)
    for number, line in enumerate(text.splitlines(), 1):
        code, _, comment = line.partition("//")
        declarations = list(DECLARATION.finditer(code))
        # A comment names the constant before it; on a line of several
        # constants, a list of names names them in turn.
        listed = COMMENT_NAMES.match(comment)
        listed = re.findall(r"(?:ZPD_)?(\w+)", listed.group(0)) if listed else []
        for index, m in enumerate(declarations):
            name, value = m.group("name"), int(m.group("value"), 0)
            if name in OTHER_NUMBERS:
                continue
            if len(declarations) == 1:
                words = set(listed[:1])
            else:
                words = {listed[index]} if len(listed) == len(declarations) else set()
            counted = NOT_A_NUMBER.search(name) is not None
            if value in items and (names_item(name, words, items[value]) or name in used or
                                   not counted and (ITEM_NAME.search(name) or words & item_names)):
                yield number, "%s = %d declares a setting item; write SettingItem::..." % (name, value)
            elif counted:
                continue
            elif value in pages and (PAGE_NAME.search(name) or any(w.startswith("IDD_") for w in words)):
                yield number, "%s = %d declares a page; write PageId(UiPage::...)" % (name, value)
            elif value in kinds and "Kind" in name and m.group("type") == "WORD":
                yield number, "%s = %d declares a control kind; write KindId(ControlKind::...)" % (name, value)
        for m in ITEM_CALL.finditer(code):
            value = int(m.group("value"), 0)
            if value in items:
                yield number, "%s names item %d by its number; write SettingItem::..." % (
                    m.group("function"), value)
        for m in ITEM_CAST.finditer(code):
            yield number, "%s made an item by a cast; a number from outside goes through SettingItemFromNumber" % (
                m.group("value"))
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
    ("    const BOOL allowed = ApiStatusValueAllowed(ctx, 243, value);", True),
    ("    ApiWriteStatusSetting(ctx, 14, value);", True),
    ("    if (ApiReadStatusSetting(ctx, 203) == 0) {", True),
    ("    StgGetItem(ctx, static_cast<SettingItem>(12));", True),
    ("    StgGetItem(ctx, SettingItem{kCopies});", True),
    ("    StgGetItem(ctx, (SettingItem)12);", True),
    ("    return static_cast<SettingItem>(record->id);", False),
    ("    if (const std::optional<SettingItem> item = SettingItemFromNumber(id)) {", False),
    ("    return pageId != 1020 && pageId != 1025 ? TRUE : FALSE;", True),
    ("    if (page->pageId == 1003) {", True),
    ("    StgSetItem(ctx, SettingItem::dmPrintQuality, value);", False),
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


# Texts and the number of refusals in them: several constants on a line are
# judged each, a comment's list of names names them in turn, and constants
# and arrays that item calls take are judged by that use.
COUNT_CASES = [
    ("constexpr DWORD kPaper = 8, kOutPaper = 46, kFuncNup = 56, kFuncWaterMark = 60;", 4),
    ("constexpr DWORD kTrayPaper = 10175, kTrayOrientation = 10143, kTrayMedia = 10207, kTrayLock = 10239;",
     4),
    ("constexpr DWORD kShiftX = 96, kShiftY = 97;", 2),
    ("constexpr DWORD kCreepInside = 691, kCreepOutside = 692;", 2),
    ("constexpr DWORD kTimeout = 37, kItemCollate = 19;", 1),
    ("constexpr DWORD kPresetNo = 37, kRetries = 19; // zdmPresetNo, retries", 1),
    ("constexpr DWORD kA = 37, kB = 19; // zdmPresetNo, dmCollate", 2),
    ("constexpr DWORD kMatchingItems[4] = {133, 961, 962, 963}; // all, text, line, photo\n"
     "    current[i] = ApiStatusValueAllowed(ctx, kMatchingItems[i], value);", 4),
    ("constexpr WORD kTrayItems[2] = {\n    10278,\n    10279};\n"
     "        ApiWriteStatusSetting(ctx, kTrayItems[n], value);", 2),
    ("constexpr int kSteps[3] = {8, 46, 56};\n    Step(kSteps[i]);", 0),
    ("constexpr DWORD kNup = 91;\n    ApiWriteStatusSetting(ctx, kNup + slot, 0);", 1),
    ("constexpr DWORD kLoad = 227;\n    ApiWriteStatusSetting(ctx, static_cast<DWORD>(kLoad), 0);", 1),
    ("constexpr INT kPosterKind = 9;\n    ApiStatusValueAllowed(ctx, kNupKind, kPosterKind);", 0),
    ("    ApiStatusValueAllowed(ctx, 91, kPosterKind);", 1),
    ("constexpr DWORD kWait = 96;", 0),
]


def id_cast_refusals(relative: str, text: str):
    """Pages and controls made by a cast outside ID_CAST_FILES."""
    if relative in ID_CAST_FILES:
        return
    for number, line in enumerate(text.splitlines(), 1):
        code = line.partition("//")[0]
        for m in ID_CAST.finditer(code):
            what, from_number, from_record = ID_CAST_WAYS[m.group("a") or m.group("b") or m.group("c")]
            yield number, "a %s made by a cast; a number goes through %s, a record through %s" % (
                what, from_number, from_record)


def stale_by_id_refusals(texts: dict):
    """Files on the list of by-id callers that make no by-id call."""
    for relative in sorted(BY_ID_FILES):
        text = texts.get(relative)
        if text is None or not BY_ID_CALL.search(text):
            yield relative, "listed as a by-id caller but makes no by-id call; take it off BY_ID_FILES"


def by_id_refusals(relative: str, text: str):
    """Item calls by a bare id in a file not listed in BY_ID_FILES."""
    if relative in BY_ID_FILES:
        return
    for m in BY_ID_CALL.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, "%s reaches an item by a bare id; name it by SettingItem" % (
            m.group("function"))


# Files and texts, and whether the by-id rule refuses them.
BY_ID_CASES = [
    ("ui/new_page.cpp", "    StgSetItemOfId(ctx, id, 1);", True),
    ("ui/new_page.cpp", "    const LONG_PTR v = StgGetItemOptionOfId(ctx, first + n);", True),
    ("ui/new_page.cpp", "    StgSetItem(ctx, SettingItem::dmCopies, 1);", False),
    ("settings/item_lookup.cpp", "    return StgFindItemOfId(ctx, id);", False),
]

# Files and texts, and whether the cast rule refuses them.
ID_CAST_CASES = [
    ("ui/new_page.cpp", "    UiFindMeasureEntry(static_cast<UiControl>(2017));", True),
    ("ui/new_page.cpp", "    UiOpenSubDialogPage(ctx, static_cast< UiPage >(pageId), owner);", True),
    ("ui/new_page.cpp", "    const UiPage page = UiPage{1011};", True),
    ("host/new_command.cpp", "    Run(ctx, (UiControl)id);", True),
    ("ui/new_page.cpp", "    UiOpenSubDialogPage(ctx, UiPage::ZPD_IDD_DIALOG_OPTION, owner);", False),
    ("ui/new_page.cpp", "    if (const std::optional<UiControl> c = UiControlFromNumber(id)) {", False),
    ("ui/new_page.cpp", "    UiFindMeasureEntry(ControlOf(*control));", False),
    ("ui/new_page.cpp", "    std::optional<UiPage> page; // static_cast<UiPage>(n) is refused", False),
    ("settings/ui_records.h", "    return static_cast<UiPage>(page.pageId);", False),
    ("ui/new_page.cpp", "    StgFindSymbolById(static_cast<Symbol>(212));", True),
    ("host/new_command.cpp", "    StgFindControlBySymbol(pages, nullptr, Symbol{node.symbol()});", True),
    ("ui/new_page.cpp", "    StgFindMessage((Message)number);", True),
    ("ui/new_page.cpp", "    StgFindMessage(static_cast< Message >(alert.message()));", True),
    ("ui/new_page.cpp", "    StgFindSymbolById(SymbolFromNumber(node.symbol()));", False),
    ("ui/new_page.cpp", "    StgFindControlBySymbol(pages, nullptr, SymbolOf(*control));", False),
    ("ui/new_page.cpp", "    StgFindMessage(MessageFromNumber(alert.message()));", False),
    ("ui/new_page.cpp", "    const std::optional<Symbol> symbol = SymbolOf(*item);", False),
    ("ui/new_page.cpp", "    const MessageRecord* m = StgFindMessage(Message::DuplexOn);", False),
    ("ui/new_page.cpp", "    UiLoadString(ctx, static_cast<TextId>(153), text, 16, TRUE);", True),
    ("modules/new_module.cpp", "    StgLoadString(ctx, TextId{option}, text, 16, TRUE);", True),
    ("ui/new_page.cpp", "    UiLoadString(ctx, TextId(control->reasonId), text, 16, TRUE);", True),
    ("moduledialogs/new_dlg.cpp", "    UiLoadString(ctx, (TextId)item->itemData, text, 16, TRUE);", True),
    ("ui/new_page.cpp", "    constexpr TextId kKinds[] = {TextId{906}, TextId{907}};", True),
    ("ui/new_page.cpp", "    UiLoadString(ctx, TextId::MetricUnit, text, 16, TRUE);", False),
    ("ui/new_page.cpp", "    UiLoadString(ctx, TextIdFromNumber(control->reasonId), text, 16, TRUE);", False),
    ("ui/new_page.cpp", "    UiLoadString(ctx, TextIdFromOption(item->itemData), text, 16, TRUE);", False),
    ("ui/new_page.cpp", "    const WORD id = FmGetControlOptionTextId(control, option);", False),
    ("ui/new_page.cpp", "    std::u16string Load(std::optional<TextId> id);", False),
]


def self_test(source: pathlib.Path) -> int:
    tables = load(source)
    failed = 0
    for line, refused in RULE_CASES:
        if bool(list(refusals(line, *tables))) != refused:
            print("%s: %s" % ("passed" if refused else "refused", line))
            failed += 1
    for relative, text, refused in BY_ID_CASES:
        if bool(list(by_id_refusals(relative, text))) != refused:
            print("%s: %s %s" % ("passed" if refused else "refused", relative, text))
            failed += 1
    for relative, text, refused in ID_CAST_CASES:
        if bool(list(id_cast_refusals(relative, text))) != refused:
            print("%s: %s %s" % ("passed" if refused else "refused", relative, text))
            failed += 1
    listed = {relative: "    StgSetItemOfId(ctx, id, 1);" for relative in BY_ID_FILES}
    if list(stale_by_id_refusals(listed)):
        print("refused: a list whose every file makes a by-id call")
        failed += 1
    gone = dict(listed)
    gone.pop(sorted(BY_ID_FILES)[0])
    stale = dict(listed)
    stale[sorted(BY_ID_FILES)[-1]] = "    StgSetItem(ctx, SettingItem::dmCopies, 1);"
    for name, texts in (("a listed file that is gone", gone), ("a listed file without a by-id call", stale)):
        if len(list(stale_by_id_refusals(texts))) != 1:
            print("passed: %s" % name)
            failed += 1
    for text, count in COUNT_CASES:
        found = list(refusals(text, *tables))
        if len(found) != count:
            print("%d refused where %d are due: %r %s" % (len(found), count, text, found))
            failed += 1
    return 1 if failed else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--self-test", action="store_true",
                        help="plant each kind of declaration in a text and see it refused")
    parser.add_argument("source", nargs="?", metavar="SOURCE_DIR", default=".",
                        help="the system's source tree (default: the current folder)")
    arguments = parser.parse_args()
    source = pathlib.Path(arguments.source).resolve()
    if not source.is_dir():
        parser.error(f"{source} is not a folder (SOURCE_DIR is the system's source tree)")
    if arguments.self_test:
        return self_test(source)
    items, item_names, pages, kinds = load(source)
    texts = {}
    for path in sorted(source.rglob("*")):
        relative = path.relative_to(source)
        if path.suffix not in (".cpp", ".h") or relative.parts[0] in OUTSIDE or len(relative.parts) < 2:
            continue
        texts[relative] = path.read_text(encoding="utf-8", errors="replace")
    # A constant a header declares may be passed to an item call in any file;
    # one a source declares, only in that source.
    used = set().union(*(item_arguments(text) for text in texts.values()))
    found = 0
    for relative, reason in stale_by_id_refusals({r.as_posix(): t for r, t in texts.items()}):
        print("%s: %s" % (relative, reason))
        found += 1
    for relative, text in texts.items():
        for number, reason in by_id_refusals(relative.as_posix(), text):
            print("%s:%d: %s" % (relative, number, reason))
            found += 1
        for number, reason in id_cast_refusals(relative.as_posix(), text):
            print("%s:%d: %s" % (relative, number, reason))
            found += 1
        for number, reason in refusals(text, items, item_names, pages, kinds,
                                       used if relative.suffix == ".h" else set()):
            print("%s:%d: %s" % (relative, number, reason))
            found += 1
    if found:
        print("%d numbers of the item, page, control and kind tables declared by hand" % found)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
