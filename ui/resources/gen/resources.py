#!/usr/bin/env python3
"""Builds one resource module of the interface from its text sources.

    resources.py --language 0x0409 --out ZL186RUS.DLL SOURCE...

Every *.txt file of each SOURCE folder is read in name order, and each
SOURCE file as it is given (UTF-8).  One statement
a line; blank lines and lines starting with '#' are skipped; words are
separated by blanks, a word in double quotes may hold blanks and the escapes
\\" \\\\ \\n \\r \\t.

    string ID "TEXT" [name=WORD]     string ID of the string table; the name
                                     is the id's name in code (TextId::WORD)
    dialog ID X Y CX CY STYLE "CAPTION" [font=POINTS,"FACE"] [exstyle=STYLE] [help=N]
      control ID CLASS X Y CX CY STYLE "TEXT" [exstyle=STYLE] [help=N]
    end                              closes the dialog
    bitmap ID WIDTH HEIGHT "PALETTE"  a picture, then one row line per pixel row
    icon ID WIDTH HEIGHT "PALETTE"    an icon (a group of one image), rows follow
    cursor ID WIDTH HEIGHT "PALETTE" HOTX HOTY   a cursor, rows follow
      row "PIXELS"                   one character per pixel, top row first
    end                              closes the dialog or picture
    menu ID                          a menu (RT_MENU, the classic template)
      popup "TEXT"                   a pop-up item, its items follow
        item ID "TEXT"               a command item
      end                            closes the pop-up menu, then the menu

STYLE is a number or names joined by '|' (WS_CHILD|WS_VISIBLE|SS_LEFT).
CLASS is BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX or any other
window class name.  Dialogs are written as DLGTEMPLATEEX.

PALETTE lists the colours as RRGGBB words; a pixel character is the index
of its colour (0-9, then A-Z, then a-z: at most 62 colours), and in icons
and cursors '.' is a transparent pixel.  Pictures are device-independent
bitmaps of 1, 4 or 8 bits a pixel (the fewest the palette allows), stored
bottom-up as Windows keeps them: RT_BITMAP without a file header; RT_ICON
and RT_CURSOR (after its hot spot) with the colour rows and the
transparency mask, listed by RT_GROUP_ICON or RT_GROUP_CURSOR.

The module layout is the one platform/resources/module_resource.h describes.  Errors
are reported as FILE:LINE: reason and the module is not written.
"""
import argparse
import os
import shlex
import struct
import sys

RT_CURSOR, RT_BITMAP, RT_ICON, RT_MENU, RT_DIALOG, RT_STRING = 1, 2, 3, 4, 5, 6
MF_POPUP, MF_END = 0x10, 0x80
RT_GROUP_CURSOR, RT_GROUP_ICON = 12, 14

STYLE_NAMES = {
    "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000,
    "WS_DISABLED": 0x08000000, "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000,
    "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000,
    "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_EX_TRANSPARENT": 0x00000020, "WS_EX_CLIENTEDGE": 0x00000200,
    "WS_EX_CONTROLPARENT": 0x00010000, "WS_EX_TOOLWINDOW": 0x00000080,
    "DS_3DLOOK": 0x0004, "DS_SETFONT": 0x0040, "DS_MODALFRAME": 0x0080,
    "DS_CONTROL": 0x0400, "DS_CENTER": 0x0800, "DS_SHELLFONT": 0x0048,
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3,
    "SS_BITMAP": 0xE, "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_AUTOCHECKBOX": 0x3,
    "BS_GROUPBOX": 0x7, "BS_AUTORADIOBUTTON": 0x9, "BS_OWNERDRAW": 0xB,
    "ES_LEFT": 0x0, "ES_MULTILINE": 0x4, "ES_PASSWORD": 0x20, "ES_AUTOHSCROLL": 0x80,
    "ES_READONLY": 0x800, "ES_NUMBER": 0x2000, "CBS_DROPDOWNLIST": 0x3, "LBS_NOTIFY": 0x1,
}
CLASS_ATOMS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83,
               "SCROLLBAR": 0x84, "COMBOBOX": 0x85}
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}


class SourceError(Exception):
    pass


def words(line):
    """Splits a line into words; quoted words keep blanks and escapes."""
    out, i, n = [], 0, len(line)
    while i < n:
        if line[i] in " \t":
            i += 1
            continue
        word, quoted = "", False
        while i < n and (quoted or line[i] not in " \t"):
            c = line[i]
            if c == '"':
                quoted = not quoted
            elif quoted and c == "\\":
                i += 1
                if i >= n or line[i] not in ESCAPES:
                    raise SourceError("unknown escape in a quoted word")
                word += ESCAPES[line[i]]
            else:
                word += c
            i += 1
        if quoted:
            raise SourceError("a quote is left open")
        out.append(word)
    return out


def number(text, what, low=0, high=0xFFFF):
    try:
        value = int(text, 0)
    except ValueError:
        raise SourceError(f"{what} '{text}' is not a number")
    if not low <= value <= high:
        raise SourceError(f"{what} {value} is outside {low} to {high}")
    return value


def style(text):
    value = 0
    for part in text.split("|"):
        if part in STYLE_NAMES:
            value |= STYLE_NAMES[part]
        else:
            value |= number(part, "style", 0, 0xFFFFFFFF)
    return value


def options(rest, allowed):
    found = {}
    for word in rest:
        key, eq, value = word.partition("=")
        if not eq or key not in allowed:
            raise SourceError(f"unexpected word '{word}'")
        found[key] = value
    return found


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def name_or_ordinal(text):
    if text.upper() in CLASS_ATOMS:
        return struct.pack("<HH", 0xFFFF, CLASS_ATOMS[text.upper()])
    return utf16z(text)


def align4(data):
    return data + b"\0" * (-len(data) % 4)


class Dialog:
    def __init__(self, ident, args):
        if len(args) < 6:
            raise SourceError("dialog needs ID X Y CX CY STYLE \"CAPTION\"")
        self.ident = ident
        self.x, self.y, self.cx, self.cy = (number(a, "coordinate", -32768, 32767) for a in args[:4])
        self.style = style(args[4])
        self.caption = args[5]
        opts = options(args[6:], {"font", "exstyle", "help"})
        self.exstyle = style(opts.get("exstyle", "0"))
        self.help = number(opts.get("help", "0"), "help id", 0, 0xFFFFFFFF)
        self.font = None
        if "font" in opts:
            size, comma, face = opts["font"].partition(",")
            if not comma or not face:
                raise SourceError("font=POINTS,\"FACE\" expected")
            self.font = (number(size, "point size"), face)
            self.style |= STYLE_NAMES["DS_SETFONT"]
        self.controls = []

    def add(self, args):
        if len(args) < 8:
            raise SourceError("control needs ID CLASS X Y CX CY STYLE \"TEXT\"")
        ident = number(args[0], "control id", 0, 0xFFFF)
        rest = options(args[8:], {"exstyle", "help"})
        self.controls.append((ident, args[1],
                              [number(a, "coordinate", -32768, 32767) for a in args[2:6]],
                              style(args[6]), args[7], style(rest.get("exstyle", "0")),
                              number(rest.get("help", "0"), "help id", 0, 0xFFFFFFFF)))

    def bytes(self):
        out = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, self.help, self.exstyle, self.style,
                          len(self.controls), self.x, self.y, self.cx, self.cy)
        out += b"\0\0" + b"\0\0" + utf16z(self.caption)  # no menu, default class
        if self.font is not None:
            out += struct.pack("<HHBB", self.font[0], 400, 0, 1) + utf16z(self.font[1])
        for ident, cls, (x, y, cx, cy), st, text, ex, help_id in self.controls:
            out = align4(out)
            out += struct.pack("<IIIhhhhI", help_id, ex, st, x, y, cx, cy, ident)
            out += name_or_ordinal(cls) + utf16z(text) + struct.pack("<H", 0)
        return out


class Menu:
    """A menu being read: a stack of open levels, each a list of items
    (flags, id, text, sub-items)."""

    def __init__(self, ident):
        self.ident = ident
        self.top = []
        self.levels = [self.top]

    def item(self, args):
        if len(args) != 2:
            raise SourceError("item needs ID \"TEXT\"")
        self.levels[-1].append((0, number(args[0], "command id", 1), args[1], None))

    def popup(self, args):
        if len(args) != 1:
            raise SourceError("popup needs \"TEXT\"")
        sub = []
        self.levels[-1].append((MF_POPUP, 0, args[0], sub))
        self.levels.append(sub)

    def close(self):
        """Closes the innermost level; true when the menu itself closed."""
        if not self.levels[-1]:
            raise SourceError("a menu or pop-up menu without items")
        self.levels.pop()
        return not self.levels

    @staticmethod
    def level_bytes(items):
        out = b""
        for i, (flags, ident, text, sub) in enumerate(items):
            flags |= MF_END if i == len(items) - 1 else 0
            out += struct.pack("<H", flags)
            if sub is None:
                out += struct.pack("<H", ident)
            out += utf16z(text)
            if sub is not None:
                out += Menu.level_bytes(sub)
        return out

    def bytes(self):
        return struct.pack("<HH", 0, 0) + self.level_bytes(self.top)


PIXELS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


class Picture:
    def __init__(self, kind, args):
        need = 6 if kind == "cursor" else 4
        if len(args) != need:
            raise SourceError(f"{kind} needs ID WIDTH HEIGHT \"PALETTE\"" +
                              (" HOTX HOTY" if kind == "cursor" else ""))
        self.kind = kind
        self.ident = number(args[0], f"{kind} id", 1)
        self.width = number(args[1], "width", 1, 256)
        self.height = number(args[2], "height", 1, 256)
        self.palette = []
        for word in args[3].split():
            if len(word) != 6 or any(c not in "0123456789abcdefABCDEF" for c in word):
                raise SourceError(f"colour '{word}' is not RRGGBB")
            self.palette.append(int(word, 16))
        if not 1 <= len(self.palette) <= len(PIXELS):
            raise SourceError(f"a palette holds 1 to {len(PIXELS)} colours")
        self.hotspot = ((number(args[4], "hot spot", 0, self.width - 1),
                         number(args[5], "hot spot", 0, self.height - 1)) if kind == "cursor" else None)
        self.rows = []

    def add(self, args):
        if len(args) != 1:
            raise SourceError("row needs \"PIXELS\"")
        row = args[0]
        if len(self.rows) == self.height:
            raise SourceError(f"more than {self.height} rows")
        if len(row) != self.width:
            raise SourceError(f"a row of {len(row)} pixels in a picture {self.width} wide")
        for c in row:
            if c == "." and self.kind != "bitmap":
                continue
            if c not in PIXELS or PIXELS.index(c) >= len(self.palette):
                raise SourceError(f"pixel '{c}' names no colour of the palette")
        self.rows.append(row)

    def image_palette(self, mask):
        """The palette as written: with a mask, black is added when transparent
        pixels need it (under a transparent pixel the image is black, so that
        drawing it the classic way, AND mask then XOR image, leaves the
        background as it is)."""
        palette = list(self.palette)
        if mask and any("." in row for row in self.rows) and 0 not in palette:
            if len(palette) == 256:
                raise SourceError("a picture with transparent pixels needs black in its palette")
            palette.append(0)
        return palette

    @staticmethod
    def bits(palette):
        n = len(palette)
        return 1 if n <= 2 else 4 if n <= 16 else 8

    @staticmethod
    def packed(values, bits):
        out, acc, used = b"", 0, 0
        for v in values:
            acc = (acc << bits) | v
            used += bits
            if used == 8:
                out += bytes([acc])
                acc, used = 0, 0
        if used:
            out += bytes([acc << (8 - used)])
        return out + b"\0" * (-len(out) % 4)

    def dib(self, mask):
        if len(self.rows) != self.height:
            raise SourceError(f"{len(self.rows)} rows for a picture {self.height} high")
        palette = self.image_palette(mask)
        clear = palette.index(0) if 0 in palette else 0
        bits = self.bits(palette)
        colours = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0)
                           for c in palette)
        xor = b"".join(self.packed([clear if c == "." else PIXELS.index(c) for c in row], bits)
                       for row in reversed(self.rows))
        body = xor
        if mask:
            body += b"".join(self.packed([1 if c == "." else 0 for c in row], 1)
                             for row in reversed(self.rows))
        height = self.height * (2 if mask else 1)
        header = struct.pack("<IiiHHIIiiII", 40, self.width, height, 1, bits, 0, len(body), 0, 0,
                             len(palette), 0)
        return header + colours + body


class Module:
    def __init__(self, language):
        self.language = language
        self.entries = {}  # (type, name) -> bytes
        self.strings = {}
        self.next_image = 1

    def put(self, rtype, name, data):
        if (rtype, name) in self.entries:
            raise SourceError(f"resource {name} of type {rtype} is given twice")
        self.entries[(rtype, name)] = data

    def add_string(self, ident, text):
        if ident in self.strings:
            raise SourceError(f"string {ident} is given twice")
        self.strings[ident] = text

    def add_picture(self, picture):
        if picture.kind == "bitmap":
            self.put(RT_BITMAP, picture.ident, picture.dib(mask=False))
            return
        image = picture.dib(mask=True)
        image_id = self.next_image
        self.next_image += 1
        palette = picture.image_palette(mask=True)
        w, h, bits = picture.width, picture.height, picture.bits(palette)
        if picture.kind == "cursor":
            self.put(RT_CURSOR, image_id, struct.pack("<HH", *picture.hotspot) + image)
            group = struct.pack("<HHH", 0, 2, 1)
            group += struct.pack("<HHHHIH", w, 2 * h, 1, bits, len(image) + 4, image_id)
            self.put(RT_GROUP_CURSOR, picture.ident, group)
        else:
            self.put(RT_ICON, image_id, image)
            colours = len(palette) if bits < 8 else 0
            group = struct.pack("<HHH", 0, 1, 1)
            group += struct.pack("<BBBBHHIH", w % 256, h % 256, colours, 0, 1, bits, len(image), image_id)
            self.put(RT_GROUP_ICON, picture.ident, group)

    def bytes(self):
        blocks = {}
        for ident, text in self.strings.items():
            blocks.setdefault((ident >> 4) + 1, [""] * 16)[ident & 15] = text
        entries = dict(self.entries)
        for block, texts in blocks.items():
            data = b""
            for text in texts:
                units = text.encode("utf-16-le")
                data += struct.pack("<H", len(units) // 2) + units
            entries[(RT_STRING, block)] = data
        keys = sorted(entries)
        offset = 16 + 16 * len(keys)
        table, body = b"", b""
        for key in keys:
            data = entries[key]
            table += struct.pack("<HHHHII", key[0], key[1], self.language, 0, offset + len(body), len(data))
            body = align4(body + data)
        return b"ZELPRSRC" + struct.pack("<II", 1, len(keys)) + table + body


def source_files(sources):
    """The *.txt files of each folder in name order, and each file given."""
    for source in sources:
        if os.path.isdir(source):
            for name in sorted(os.listdir(source)):
                if name.endswith(".txt"):
                    yield os.path.join(source, name)
        else:
            yield source


def build(sources, language):
    module = Module(language)
    for path in source_files(sources):
        dialog, picture, menu, dialog_line = None, None, None, 0
        with open(path, encoding="utf-8") as f:
            for line_no, line in enumerate(f, 1):
                try:
                    text = line.strip()
                    if not text or text.startswith("#"):
                        continue
                    w = words(text)
                    verb, args = w[0], w[1:]
                    if dialog is not None and verb not in ("control", "end"):
                        raise SourceError(f"'{verb}' inside the dialog of line {dialog_line}")
                    if picture is not None and verb not in ("row", "end"):
                        raise SourceError(f"'{verb}' inside the picture of line {dialog_line}")
                    if menu is not None and verb not in ("popup", "item", "end"):
                        raise SourceError(f"'{verb}' inside the menu of line {dialog_line}")
                    if menu is not None:
                        if verb == "popup":
                            menu.popup(args)
                        elif verb == "item":
                            menu.item(args)
                        elif menu.close():
                            module.put(RT_MENU, menu.ident, menu.bytes())
                            menu = None
                        continue
                    if verb == "string":
                        # name=WORD names the id for code (settings/gen/text_ids.py).
                        if len(args) == 3 and args[2].startswith("name="):
                            args = args[:2]
                        if len(args) != 2:
                            raise SourceError("string needs ID \"TEXT\" [name=WORD]")
                        module.add_string(number(args[0], "string id"), args[1])
                    elif verb == "dialog":
                        dialog = Dialog(number(args[0] if args else "", "dialog id", 1), args[1:])
                        dialog_line = line_no
                    elif verb == "control":
                        if dialog is None:
                            raise SourceError("control outside a dialog")
                        dialog.add(args)
                    elif verb == "row":
                        if picture is None:
                            raise SourceError("row outside a picture")
                        picture.add(args)
                    elif verb == "end":
                        if dialog is not None:
                            module.put(RT_DIALOG, dialog.ident, dialog.bytes())
                        elif picture is not None:
                            module.add_picture(picture)
                        else:
                            raise SourceError("end without a dialog or picture")
                        dialog, picture = None, None
                    elif verb == "menu":
                        if len(args) != 1:
                            raise SourceError("menu needs ID")
                        menu = Menu(number(args[0], "menu id", 1))
                        dialog_line = line_no
                    elif verb in ("bitmap", "icon", "cursor"):
                        picture = Picture(verb, args)
                        dialog_line = line_no
                    else:
                        raise SourceError(f"unknown statement '{verb}'")
                except SourceError as e:
                    raise SourceError(f"{path}:{line_no}: {e}")
        if dialog is not None or picture is not None or menu is not None:
            raise SourceError(f"{path}:{dialog_line}: not closed with 'end'")
    return module.bytes()


def main():
    parser = argparse.ArgumentParser(description="Build a resource module.")
    parser.add_argument("--language", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("source", nargs="+")
    a = parser.parse_args()
    try:
        data = build(a.source, int(a.language, 0))
    except SourceError as e:
        print(f"resources.py: {e}", file=sys.stderr)
        return 1
    tmp = a.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
