"""The interface's texts in English and Japanese, read from the tables of
ui/resources/texts/ and checked against the page, control and setting
tables of settings/data/.

Tables (tab-separated, '#' lines are comments, the first other line the header):
  pages.tsv     page  en  jp       the title of every page (tab or caption)
  captions.tsv  control  en  jp    the caption of a control showing its own text
  options.tsv   item  stored  en  jp  name   the text of a setting's option; its
                string id is the option value the item's value map gives the
                stored value; name: its name in code (TextId::<name>), or "-"
  tooltips.tsv  control  en  jp    the tooltip and pop-up help of a control that
                edits a setting: string 40000 + control id
  buttons.tsv   string  en  jp     captions of the owner-drawn buttons that the
                feature modules name by string id
  reasons.tsv   control  en  jp    why a list refuses an option it shows greyed:
                string 20000 + control id
  hook_captions.tsv  control  string  name  en  jp   a caption the page hook sets
                into a control when its page opens (one row per control and
                string; one string may serve several controls; the name is
                the string's name in code, TextId::<name>)

Checks (each error names the file, the line and the reason): ids given twice,
one string id given two texts, a page's or dialog's label, frame, check box,
radio or button without a caption (a border line has none), a sheet list
whose options have no text, a tooltip or reason not bound to its control in
control_extras.tsv or bound without a text.
"""
from pathlib import Path
import sys

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "settings" / "gen"))
import items as records  # noqa: E402
from table_reader import DataError, read_table  # noqa: E402
from vocab import ident, num  # noqa: E402

LANGUAGES = ("en", "jp")
FOLDER_LANGUAGE = {"us": "en", "jp": "jp"}
TOOLTIP_BASE = 40000
REASON_BASE = 20000
HELP_BASE = 30000
SHEET_PAGE = 0x0001 | 0x0002
# Kinds whose window shows a caption of the template.
CAPTION_KINDS = {1, 4, 21, 22, 24, 41}
# Kinds that list the options of their setting as texts.
TEXT_LIST_KINDS = {42, 43, 48}
# String ids of pictures, not texts.
PICTURE_IDS = range(6000, 8000)
# Settings whose options are pictures, and the setting that gives the same
# values as texts: each picture option (of either value list) is named by the
# text of the same stored value, which the lists of pictures show beside it.
PICTURE_TEXT_TWINS = {"zdmNUPType": "wdmNUPType", "zdmDuplexType": "wdmDuplexType",
                      "zdmPunchType": "wdmPunchType", "zdmStapleType": "wdmStapleType",
                      "zdmFoldType": "wdmFoldType", "zdmCopyProtectTileMask": "wdmCopyProtectTileMask"}


def _text(row, key, path):
    text = row[key]
    if not text.strip():
        raise DataError(f"{path}:{row['_line']}: {key} text is empty")
    return text


def _pairs(rows, key, path, lo, hi):
    out = {}
    for r in rows:
        ident_ = num(r, key, path, lo, hi)
        if ident_ in out:
            raise DataError(f"{path}:{r['_line']}: {key} {ident_} is given twice")
        out[ident_] = tuple(_text(r, lang, path) for lang in LANGUAGES)
    return out


def existing_strings(folder):
    """String ids the folder's own *.txt sources give."""
    ids = set()
    for name in sorted(Path(folder).glob("*.txt")):
        for line in name.read_text(encoding="utf-8").splitlines():
            words = line.split(None, 2)
            if len(words) > 1 and words[0] == "string":
                ids.add(int(words[1], 0))
    return ids


class Texts:
    def __init__(self, data, texts, folder=None):
        data, texts = Path(data), Path(texts)
        self.pages = _pairs(read_table(texts / "pages.tsv", ["page", "en", "jp"]), "page", "pages.tsv", 1, 65535)
        self.captions = _pairs(read_table(texts / "captions.tsv", ["control", "en", "jp"]), "control",
                               "captions.tsv", 0, 65535)
        self.tooltips = _pairs(read_table(texts / "tooltips.tsv", ["control", "en", "jp"]), "control",
                               "tooltips.tsv", 1, 65535 - TOOLTIP_BASE)
        self.reasons = _pairs(read_table(texts / "reasons.tsv", ["control", "en", "jp"]), "control",
                              "reasons.tsv", 1, TOOLTIP_BASE - REASON_BASE - 1)
        items = {}
        self.records = records.load_items(str(data / "items.tsv"))
        for record in self.records:
            for name in (record["name"], record["alias"]):
                if name != "-":
                    items[name] = record["id"]
        self.maps = {}
        all_lists = {}  # item -> [(stored, option)] of every value list
        for r in read_table(data / "item_value_maps.tsv", ["item", "list", "entries"]):
            item = num(r, "item", "item_value_maps.tsv", 1, 65535)
            for entry in r["entries"].split():
                stored, _, option = entry.partition("=")
                self.maps.setdefault(item, {}).setdefault(int(stored), int(option))
                all_lists.setdefault(item, []).append((int(stored), int(option)))
        self.buttons = _pairs(read_table(texts / "buttons.tsv", ["string", "en", "jp"]), "string",
                              "buttons.tsv", 1, 65535)
        # {control: [string id, ...]} and {string id: (en, jp)}
        # {string id: name in code} of the strings code names
        self.hook_captions, self.hook_strings, self.string_names = {}, {}, {}
        for r in read_table(texts / "hook_captions.tsv", ["control", "string", "name", "en", "jp"]):
            control = num(r, "control", "hook_captions.tsv", 1, 65535)
            string = num(r, "string", "hook_captions.tsv", 1, 65535)
            if self.string_names.setdefault(string, r["name"]) != r["name"]:
                raise DataError(f"hook_captions.tsv:{r['_line']}: string {string} is given two names")
            pair = tuple(_text(r, lang, "hook_captions.tsv") for lang in LANGUAGES)
            if string in self.hook_captions.get(control, []):
                raise DataError(f"hook_captions.tsv:{r['_line']}: control {control} has string {string} twice")
            if self.hook_strings.setdefault(string, pair) != pair:
                raise DataError(f"hook_captions.tsv:{r['_line']}: string {string} is given two texts")
            if string in self.buttons:
                raise DataError(f"hook_captions.tsv:{r['_line']}: string {string} is given twice")
            self.hook_captions.setdefault(control, []).append(string)
        self.options = {}
        for r in read_table(texts / "options.tsv", ["item", "stored", "en", "jp", "name"]):
            name = r["item"]
            if name not in items:
                raise DataError(f"options.tsv:{r['_line']}: no setting is named {name}")
            stored = num(r, "stored", "options.tsv", -2**31, 2**32)
            option = self.maps.get(items[name], {}).get(stored)
            if option is None:
                raise DataError(f"options.tsv:{r['_line']}: {name} has no option for the stored value {stored}")
            pair = tuple(_text(r, lang, "options.tsv") for lang in LANGUAGES)
            if option in self.options or option in self.buttons:
                raise DataError(f"options.tsv:{r['_line']}: string {option} is given twice")
            self.options[option] = pair
            if r["name"] != "-":
                if self.string_names.setdefault(option, r["name"]) != r["name"]:
                    raise DataError(f"options.tsv:{r['_line']}: string {option} is given two names")
        self.picture_names = {}
        for pictures, texts_of in PICTURE_TEXT_TWINS.items():
            if pictures not in items or texts_of not in items:
                raise DataError(f"texts.py: no setting is named {pictures} or {texts_of}")
            named = self.maps.get(items[texts_of], {})
            for stored, option in all_lists.get(items[pictures], []):
                text = self.options.get(named.get(stored))
                if text is not None and option in PICTURE_IDS:
                    self.picture_names.setdefault(option, text)
        self.page_rows = read_table(data / "pages.tsv", ["page", "name", "flags", "help"])
        self.controls = {}
        for r in read_table(data / "controls.tsv", ["page", "control", "name", "kind"]):
            self.controls.setdefault(num(r, "page", "controls.tsv", 1, 65535), []).append(
                (num(r, "control", "controls.tsv", 0, 65535), ident(r, "name", "controls.tsv"),
                 num(r, "kind", "controls.tsv", 0, 65535)))
        self._check(data, folder)

    def sheet_pages(self):
        return [num(r, "page", "pages.tsv", 1, 65535) for r in self.page_rows
                if num(r, "flags", "pages.tsv", 0, 0xFFFF) & SHEET_PAGE]

    def _check(self, data, folder):
        for r in self.page_rows:
            page = num(r, "page", "pages.tsv", 1, 65535)
            if page not in self.pages:
                raise DataError(f"pages.tsv: page {page} ({r['name']}) has no title")
        control_ids = {c for rows in self.controls.values() for c, _, _ in rows}
        for control in self.hook_captions:
            if control not in control_ids or control not in self.captions:
                raise DataError(f"hook_captions.tsv: control {control} is no control with a caption")
        clash = set(self.options) & set(self.hook_strings)
        if clash:
            raise DataError(f"hook_captions.tsv: strings {sorted(clash)[:5]} are also option texts")
        for r in self.page_rows:
            page = num(r, "page", "pages.tsv", 1, 65535)
            for control, name, kind in self.controls.get(page, []):
                # a border is a line, not a text
                if kind in CAPTION_KINDS and control not in self.captions and "_BORDER" not in name:
                    raise DataError(f"captions.tsv: control {control} ({name}) of page {page} has no caption")
        # Every bound option text of the sheets' lists.
        symbols = {name: number
                   for number, name in records.load_symbol_names(str(data / "symbols.tsv")).items()}
        bindings = {symbol: record["id"] for record in self.records for symbol in record["controls"]}
        own = existing_strings(folder) if folder else set()
        # The option texts each list of a setting shows, by control id.
        self.list_options = {}
        for rows in self.controls.values():
            for control, name, kind in rows:
                item = bindings.get(symbols.get(name))
                if kind in TEXT_LIST_KINDS and item is not None:
                    self.list_options[control] = [self.options[o] for o in self.maps.get(item, {}).values()
                                                  if o in self.options]
        for page in self.sheet_pages():
            for control, name, kind in self.controls.get(page, []):
                item = bindings.get(symbols.get(name))
                if kind not in TEXT_LIST_KINDS or item is None:
                    continue
                for stored, option in self.maps.get(item, {}).items():
                    if option in control_ids or option in PICTURE_IDS or option == 0xFFFF:
                        continue
                    if option not in self.options and option not in own:
                        raise DataError(f"options.tsv: option {stored} of item {item} ({name}) "
                                        f"has no text (string {option})")
        reason_ids = {REASON_BASE + c for c in self.reasons}
        clash = own & (set(self.options) | set(self.buttons) | set(self.hook_strings) |
                       {TOOLTIP_BASE + c for c in self.tooltips} | reason_ids)
        if clash:
            raise DataError(f"options.tsv: strings {sorted(clash)[:5]} are also given by {folder}")
        clash = reason_ids & (set(self.options) | set(self.buttons) | set(self.hook_strings))
        if clash:
            raise DataError(f"reasons.tsv: strings {sorted(clash)[:5]} are also option or button texts")
        bound = {}
        reasons_bound = set()
        for r in read_table(data / "control_extras.tsv", ["page", "control", "help", "tooltip", "reason", "buddy",
                                                        "action", "flags", "lockmsg", "lockitem"]):
            tip = num(r, "tooltip", "control_extras.tsv", 0, 65535)
            control = num(r, "control", "control_extras.tsv", 0, 65535)
            reason = num(r, "reason", "control_extras.tsv", 0, 65535)
            if reason != 0:
                if reason != REASON_BASE + control or control not in self.reasons:
                    raise DataError(f"control_extras.tsv:{r['_line']}: reason {reason} of control {control} "
                                    f"has no text")
                reasons_bound.add(control)
            if tip == 0:
                continue
            if tip != TOOLTIP_BASE + control or control not in self.tooltips:
                raise DataError(f"control_extras.tsv:{r['_line']}: tooltip {tip} of control {control} has no text")
            bound[control] = True
        for control in self.tooltips:
            if control not in bound:
                raise DataError(f"tooltips.tsv: the tooltip of control {control} is bound to no control")
        for control in self.reasons:
            if control not in reasons_bound:
                raise DataError(f"reasons.tsv: the reason of control {control} is bound to no control")

    def strings(self, language):
        """(id, text) of the string table: option texts, tooltips and reasons."""
        k = LANGUAGES.index(language)
        out = [(i, t[k]) for i, t in sorted({**self.picture_names, **self.options, **self.buttons,
                                             **self.hook_strings}.items())]
        out += [(TOOLTIP_BASE + c, t[k]) for c, t in sorted(self.tooltips.items())]
        out += [(REASON_BASE + c, t[k]) for c, t in sorted(self.reasons.items())]
        return out


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
