#!/usr/bin/env python3
"""Writes the dialog templates and the texts of the interface's pages, as
statements of the resource generator (ui/resources/gen/resources.py), from
the page and control tables of settings/data/ and the text tables of
ui/resources/texts/ (see ui/gen/texts.py).

Usage: page_templates.py DATA_DIR RESOURCE_DIR OUTPUT_TXT

RESOURCE_DIR is a language folder (us, jp): its texts go into the captions
and the string table, and pages whose template the folder already gives
("dialog ID" statements of its *.txt files) are left out.

The pages of the sheets are laid out as forms: the controls that share the
last words of their symbolic names (STATIC_COPIES, EDIT_COPIES,
SPIN_COPIES) make one row, label first; check boxes, radio buttons and
group frames take their own rows; push buttons with no row of their own
line up at the bottom.  Rows fill two columns.  Every text is measured with
the advance widths of the dialog font (FONT_WIDTHS) and every control made
wide enough for its text; a text that cannot fit its column fails the
build.  The other pages keep a grid of cells.  Errors name the file, the
line and the reason.
"""
import math
import os
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "settings" / "gen"))
from texts import FOLDER_LANGUAGE, LANGUAGES, SHEET_PAGE, Texts, quoted  # noqa: E402
from table_reader import DataError, read_table  # noqa: E402
from vocab import num  # noqa: E402

# Page size of the other pages in dialog units, and the margin kept free.
PAGE_CX, PAGE_CY, MARGIN = 252, 218, 4
MAX_ROWS = 16
CONTROL_CY = 12

# The sheets' form: three columns of rows.
COLUMNS = 3
COLUMN_CX = 170
GAP = 8
ROW_CY = 12
ROW_PITCH = 15
SHEET_CX = COLUMNS * COLUMN_CX + (COLUMNS - 1) * GAP + 2 * 6
SHEET_MARGIN = 6
# Height the columns fill before the next one starts.
SHEET_LIMIT = 200
# Room of a drop-down list's arrow and edges beside its text, dialog units.
COMBO_ARROW = 14
# Height the columns of a dialog fill before the next one starts.
DIALOG_LIMIT = 170
BUTTON_CY = 14
# Room a control needs beside its text, in dialog units: the box of a check
# box or radio button, the edges of a push button, the caption inset of a
# group frame.
BOX_CX = 14
BUTTON_PAD = 10
FRAME_PAD = 12

# Pixels per dialog unit of the dialog fonts (base units 6 x 13 of the
# platform's dialogs at 96 dpi), and the font's pixel height.
PX_PER_DU_X = 6 / 4
FONT_PX = 12
# Pixels the caption bar keeps beside its title: the gap before it and the
# close box after it.  The bar's bold font is no wider than the dialog font.
CAPTION_ROOM_PX = 3 + 20
# Advance widths of the Latin dialog font in 1/2048 em; others count as
# OTHER_WIDTH, East Asian characters as a full em.
FONT_WIDTHS = {
    " ": 651, "!": 821, "%": 1946, "&": 1595, "'": 563, "(": 799, ")": 799, ",": 651, "-": 739,
    ".": 651, "/": 690, ":": 690, ";": 690, "?": 1087,
    "A": 1401, "B": 1405, "C": 1430, "D": 1577, "E": 1294, "F": 1178, "G": 1587, "H": 1540,
    "I": 604, "J": 604, "K": 1343, "L": 1141, "M": 1767, "N": 1532, "O": 1612, "P": 1235,
    "Q": 1612, "R": 1423, "S": 1300, "T": 1251, "U": 1499, "V": 1401, "W": 2025, "X": 1403,
    "Y": 1251, "Z": 1403, "a": 1255, "b": 1300, "c": 1126, "d": 1300, "e": 1260, "f": 721,
    "g": 1300, "h": 1298, "i": 569, "j": 569, "k": 1186, "l": 569, "m": 1995, "n": 1298,
    "o": 1253, "p": 1300, "q": 1300, "r": 842, "s": 1067, "t": 803, "u": 1298, "v": 1212,
    "w": 1675, "x": 1212, "y": 1212, "z": 1075,
}
DIGIT_WIDTH = 1303
OTHER_WIDTH = 1400
FONTS = {"en": 'font=9,"MS Shell Dlg"', "jp": 'font=9,"MS UI Gothic"'}

CHILD = "WS_CHILD|WS_VISIBLE"
STATIC = ("STATIC", CHILD + "|SS_LEFT")
COMBO = ("COMBOBOX", CHILD + "|WS_TABSTOP|WS_VSCROLL|CBS_DROPDOWNLIST")
# Class and style of each kind; kinds not listed are plain statics.
KINDS = {
    2: ("STATIC", CHILD + "|SS_NOTIFY"),
    4: ("BUTTON", CHILD + "|BS_GROUPBOX"),
    21: ("BUTTON", CHILD + "|WS_TABSTOP|BS_PUSHBUTTON"),
    24: ("BUTTON", CHILD + "|WS_TABSTOP|BS_PUSHBUTTON"),
    22: ("BUTTON", CHILD + "|WS_TABSTOP|BS_AUTOCHECKBOX"),
    41: ("BUTTON", CHILD + "|WS_TABSTOP|BS_AUTORADIOBUTTON"),
    42: COMBO,
    43: COMBO,
    # the option pictures and texts: owner-drawn list boxes with strings
    47: ("LISTBOX", CHILD + "|WS_TABSTOP|WS_VSCROLL|WS_BORDER|LBS_NOTIFY|0x0150"),
    48: COMBO,
    49: ("LISTBOX", CHILD + "|WS_TABSTOP|WS_VSCROLL|WS_BORDER|LBS_NOTIFY"),
    # the preset pictures: owner-drawn with strings, in columns
    50: ("LISTBOX", CHILD + "|WS_TABSTOP|WS_HSCROLL|WS_BORDER|LBS_NOTIFY|0x0350"),
    61: ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL"),
    62: ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL"),
    63: ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL"),
    # spins as vertical scroll bars (SBS_VERT), sliders as horizontal ones
    23: ("SCROLLBAR", CHILD + "|0x1"),
    81: ("SCROLLBAR", CHILD + "|0x1"),
    82: ("SCROLLBAR", CHILD),
    84: ("SCROLLBAR", CHILD + "|WS_TABSTOP"),
    85: ("SCROLLBAR", CHILD + "|WS_TABSTOP"),
    # list views in report view, rows drawn by the page (single selection)
    105: ("SysListView32", CHILD + "|WS_TABSTOP|WS_BORDER|0x0405"),
}
FILE_PAGE = 0xFF00
# The file and folder lists of the classic file dialogs are list boxes.
FILE_LISTS = {1120, 1121}
FILE_LIST = ("LISTBOX", CHILD + "|WS_TABSTOP|WS_VSCROLL|WS_BORDER|LBS_NOTIFY|0x0040")  # with strings
# The check list of installable options is an owner-drawn list box.
OWN_CLASSES = {2164: ("LISTBOX", CHILD + "|WS_TABSTOP|WS_VSCROLL|WS_BORDER|LBS_NOTIFY|0x0050")}
# So are the chapter lists of the chapter dialog and the cover-and-mark tab.
OWN_CLASSES.update({c: OWN_CLASSES[2164] for c in (2800, 2813)})
# The settings summaries of a preset, of the limitations and of the quality
# page's status are read-only edits of several lines (ES_MULTILINE|ES_AUTOVSCROLL|ES_READONLY).
SUMMARY = ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|WS_VSCROLL|0x0844")
OWN_CLASSES.update({2148: SUMMARY, 3164: SUMMARY, 2248: SUMMARY})
# The font dialogs' face chosen in the table of substitutions: shown, not
# typed.
OWN_CLASSES.update({c: ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL|ES_READONLY") for c in (2383, 2291)})
# The version dialog's driver version, user code, system and printer
# language versions: shown, not typed.
OWN_CLASSES.update({c: ("EDIT", CHILD + "|WS_TABSTOP|WS_BORDER|ES_AUTOHSCROLL|ES_READONLY")
                    for c in (2815, 2553, 2555, 2557)})
# The preset buttons beside the preset lists show a picture left of their
# caption (the feature modules' button-label table names the caption): the
# page draws them.  Their picture is as wide as the button is high.
PICTURE_BUTTONS = (2002, 2037, 2038, 2079, 2080, 2096, 2097, 2114, 2115, 2714, 2715, 2922, 2923,
                   3114, 3115)
OWN_CLASSES.update({c: ("BUTTON", CHILD + "|WS_TABSTOP|BS_OWNERDRAW") for c in PICTURE_BUTTONS})

# Sizes (dialog units) of the sheets' pictures and lists that are more than
# one row high; other pictures are icons of ICON_CX x ROW_CY beside their row.
# The printer picture is as large as its body (96 x 64 pixels): the placement
# table puts the option units and the trays' hot spots on the body at the
# picture's top left.
PRINTER_BLOCK = (64, 40)
BLOCKS = {
    2001: (COLUMN_CX, 80),  # the preset pictures
    2039: (COLUMN_CX, 84),  # the page preview
    2067: PRINTER_BLOCK, 2150: PRINTER_BLOCK, 2162: PRINTER_BLOCK,  # the printer
    3208: PRINTER_BLOCK,  # the printer of the extension unit dialog
    2164: (COLUMN_CX, 60),  # the installed options
    2166: (COLUMN_CX, 68),  # the trays: the header row and five rows
    2813: (COLUMN_CX, 40),  # the chapter sheets
    2139: (COLUMN_CX, 80),  # the stored presets of the presets dialog
    2800: (COLUMN_CX, 60),  # the chapters of the chapter dialog
    2148: (COLUMN_CX, 80), 3164: (COLUMN_CX, 80),  # the settings summaries
    2248: (COLUMN_CX, 80),  # the quality page's status
    2931: (80, 50), 2943: (80, 50),  # the anti-copy previews
    2385: (COLUMN_CX, 60), 2384: (COLUMN_CX, 40),  # the font substitutions, the printer's fonts
    2364: (COLUMN_CX, 48),  # the stored custom sizes
}
# Where the rows of the chapter lists start their cells (row number, page,
# kind, tray, print), in CELL_SCALE parts of the row's width, as their
# painter draws them.
CELL_SCALE = 320
CELL_STARTS = {2800: [0, 24, 50, 142, 246], 2813: [0, 24, 50, 142, 246]}
# A picture a header shows after its text: the covers and marks page's tray
# picture beside its "Tray" header.
HEADER_PICTURES = {2739: 2738}
# Pixels of a list box beside its rows: the border on each side and the
# vertical scroll bar.
LIST_BORDER_PX = 2
LIST_CHROME_PX = 2 * LIST_BORDER_PX + 17
# Pixels per dialog unit vertically (base unit 13 of the platform's dialogs).
PX_PER_DU_Y = 13 / 8
# An owner-drawn list or drop-down whose entries the measure table makes
# taller than this many pixels shows one entry (the list box scrolls, the
# drop-down shows it as its closed part).
TALL_ENTRY_PX = 16
# Pixels around that entry: a list box's border, a drop-down's frame.
LIST_FRAME_PX = 2
COMBO_FRAME_PX = 6
ICON_CX = 16
# Controls that stand in for another one in another mode of the page, and
# take its place: the preset name edits of the preset-editing sheet, the
# proof user id, the print-size status, and the landscape picture lists
# (the page's rules show the list of the orientation).
TWINS = {2388: 2036, 2389: 2078, 2390: 2095,
         2466: 2085, 2467: 2087, 2476: 2100, 2477: 2102,
         2733: 2713, 2391: 2109, 2409: 2241,
         # the print-type dialog's name, password and their hints of each
         # kind of job (its rules show those of the print type chosen)
         2243: 2532, 3058: 2532, 3059: 2532, 3107: 2532, 2533: 2245, 3060: 2245, 3108: 2245,
         3015: 2537,
         # smoothing in place of the dithering of a grey quality
         2709: 2258,
         # the image choice of 600 dpi in place of the other one
         2278: 2253,
         # the set-up page's labels of one tray name under another model's
         # name: the bypass tray and tray 5 (one of each pair is shown)
         2411: 2540, 2566: 2770,
         # the set-up page's extension-unit button in place of its Options...
         # button (shown only while that one is hidden)
         3204: 2160,
         # the second row of a dialog's tray label (without the paper type)
         # in the place of the first: one of the two shows
         2459: 2458, 2463: 2462, 2519: 2518, 2760: 2754, 2848: 2847, 2782: 2772,
         # the custom size's length and width in inches and in the other
         # unit, in the place of those in millimetres (one of each shows)
         2392: 2220, 2393: 2221, 2400: 2220, 2401: 2221,
         2394: 2224, 2395: 2225, 2398: 2224, 2399: 2225}
# Inputs the control table gives no label of their own, and the caption of
# another page's label that names the same thing: the presets dialog's
# comment of the chosen preset is the save dialog's "Comment:".  The label
# stands before the input on its row, in the input's place (a text of the
# template alone, with no control record: id 65535).
TEMPLATE_LABELS = {1007: [(2146, 2451)]}
TEMPLATE_LABEL_ID = 65535
TEMPLATE_LABEL_CX, TEMPLATE_LABEL_GAP = 70, 2
# Words a page keeps to compose its texts from, and texts that label
# nothing the page shows (the colons of the chapter lists, the chapter
# dialog's duplex and N-up headers: its rows paint no such cells; the margin
# dialog's "pt", which its header and footer size label names; the option
# memory's "MB" of the options and set-up pages: "None" shows alone; the
# back cover's "Print on the outside" check box, which its radio buttons
# say and no setting stands behind): they take
# no place and never show (the page's refresh keeps them hidden).
PAGE_WORDS = {2522, 2523, 2524, 2525, 2896, 2737, 2799, 2804, 2805, 2621, 2616, 3199, 2898}
# Labels of an input whose name differs from theirs: label -> input.  The
# layout page's "Pages:" heads the pages-per-sheet choice, "Binding:" the
# binding pictures, "Preset:" the preset choice (and the name edit that
# takes its place while a preset is edited), the presets dialog's "Settings:"
# the settings summary; the basic page's "Scale" check box its scaling
# list, beside it; the quality page's "Toner saving" check box the list of
# how much toner is saved, beside it.
# The texts of a label's value stand beside it too: text -> label.
LABEL_OF = {2403: 2083, 2404: 2087, 2077: 2078, 2473: 2470, 2149: 2148, 2069: 2070, 2405: 2135,
            2615: 2614, 2616: 2614, 2620: 2619, 2621: 2619, 3168: 3167,
            # the user font dialog's "Printer font:" heads the printer's fonts
            2289: 2384,
            # the print type dialog's "File name:" heads the job's name
            2242: 2532,
            # the basic page's paper-source icon stands on the row of
            # "Paper source:", over the list of sources
            2056: 2007,
            # the user settings' Fonts... stands on the row of the TrueType
            # fonts box whose fonts it sets
            2821: 2889}
# The order of a page's rows where the control table's order does not tell
# it: the print type dialog's user and the sharing of the print data that
# every print type shows, then the password, owner and file name of the
# print types that take them, each with its hint under it (the merge file's
# hint, a text of its own, under the hint of the other names).
ROW_ORDER = {1019: [2611, 2241, 2612, 3041, 2244, 2245, 2537, 2422, 2423, 2534, 2242, 2532, 2535,
                   2536]}
# Drop-down lists whose options the description gives when the page opens,
# drawn with a picture of the measure table's width before each name: list
# -> a list of the same names.  The tray's paper sizes of the options page
# are the printer's paper sizes.
SAME_OPTIONS = {2168: 2017}
# Pictures that point from the row above to the row below: at a row's start
# (the scale's arrows, the copy protection's from the printed copy to the
# photocopy).
ARROWS = {2426, 2068, 2967, 2018}
# Group frames and the controls they hold where the names do not tell (in
# the order they stand: the print mode's hint heads its modes, which a
# printer may offer only some of).
FRAMES = {
    2517: [2512, 2513, 2514, 2515],
    2159: [2150, 3205, 2160, 2516, 2613, 2614, 2615, 2616],
    2120: [2121, 2123, 2480, 2124, 2125, 2890, 2564, 2129, 2122, 2126, 2977, 2481, 2127, 2128, 2565,
           2883],
    3165: [3166, 3167, 3168, 3169, 3170, 3171, 3174],
    2130: [2131, 2132, 3197],
    2561: [2187, 2189, 2188, 2184, 2186, 2185],
    2024: [2025, 2026, 2027], 2054: [2055, 2026, 2027],
    2171: [2172, 2173, 2174, 2175],
    2990: [2985, 2986, 2987, 2988, 2989],
    3014: [3011, 3012, 3013],
    2558: [2028, 2029, 2030], 2559: [2058, 2059, 2060],
    # the user settings' colour planes: the four planes, the settings after
    # them in rows of their own
    2295: [2296, 2297, 2298, 2299],
}
# Frames of a dialog whose rows take two columns, the frame around both (the
# user quality's settings, far taller than a column).
SPLIT_FRAMES = {2261}
# Pictures of a frame that stand on the row of the radio button they show
# (picture -> radio button): the print modes and the sorts.  A frame's
# other pictures stand one a row from its top.
PICTURE_BESIDE = {2121: 2122, 2123: 2126, 2480: 2481, 2124: 2127, 2125: 2128, 2564: 2565,
                  2890: 2883, 2187: 2184, 2189: 2186, 2188: 2185}
# Labels that stand over the row of a list's column headings and name the
# whole list: the font dialogs' "Font substitution:" over the headings of
# their table of substitutions (the printer's dialog, the user's).
LIST_TITLES = {2385: [2380, 2288]}
# Headings inside a frame and the rows they head, indented under them: the
# set-up page's "Memory:" over its total and option memory.
FRAME_HEADINGS = {2516: [2613, 2614]}
HEADED_INDENT = 8
# Labels under a heading of their own, one under the other in one column:
# the trays of the set-up page under "Trays", the trays every model has
# first (the labels of trays a printer does not describe stay hidden).
LABEL_BLOCKS = {3018: [2410, 2412, 2413, 2540, 2538, 2770, 2539]}
# A tray label stands under the tray choice it tells about: label -> the
# controls it may follow (the first on the page is taken).
FOLLOWS = {2458: [2440], 2518: [2443], 2754: [2752], 2847: [2846], 2772: [2771],
           # the custom sizes' ranges under the length and the width, in
           # the list of sizes and in the dialog a custom paper asks with
           2222: [2220], 2226: [2224], 2710: [2682], 2711: [2689],
           # the preset page's scaling arrow under the paper size it scales
           2018: [2017],
           2462: [2439, 2444, 2755, 2851, 2773],
           # the font dialogs: under the table of substitutions, "TrueType
           # font:" and the face chosen in it, then "Printer font:" and the
           # printer's fonts (the printer's dialog, then the user's)
           2383: [2385], 2382: [2385], 2381: [2383],
           2291: [2385], 2290: [2385], 2289: [2291],
           # the quality page's toner-saving density under the level of
           # toner saving it goes with
           3026: [2405], 3027: [3026],
           # the vertical and horizontal zoom under the one zoom's box (the
           # basic page's, the preset page's)
           2418: [2050], 2420: [2418], 2414: [2020], 2416: [2414]}
# Labels of rows under a box with a spin, whose boxes end where that box
# does: the basic page's vertical and horizontal zoom under its zoom.
UNDER_SPIN = {2418, 2420}
# Rows that stand beside a picture block, at its foot (row -> block): the
# basic page's Options... of the printer's option units beside the printer.
BESIDE_BLOCKS = {3202: 2067}
# Push buttons that act on the control of a row and stand in a row of their
# own under it, left to right (a row that does not hold them all goes on
# below): the stamp's Delete, Overlay..., Text... and Image... under the
# stamp list they act on.
BUTTON_ROWS = {2089: [2406, 2407, 2091, 2092]}
# Labels of rows that belong to the check box or the heading above them,
# indented under it as the row that shares its words is: the binding
# margin's shift down and its front and back margins under "Binding margin"
# beside its "Shift:"; the colour balance's red, green and blue under
# "Colour balance:".
UNDER_CHECK = {2601, 2471, 2472, 3234, 3235, 3236}
# Icons of a row of their own that picture another row than the one after
# them: the cover and mark sheet dialogs' cover and mark sheet on the row of
# their tray, the body tray's on the row of "Body tray:".
ICON_ROWS = {2528: 2438, 2529: 2439, 2530: 2442, 2531: 2444}
# Lists of the machine's font families, whose names are known only when the
# dialog opens: each takes the row below its label, as wide as the row.
FACE_LISTS = {2647, 2948, 2314}
# Lists of names with their sizes ("User size 1 (8.27 x 11.69 in)"), the
# summaries' lines of a label and a value (of the quality, of a preset, of
# the limitations), and the copy protection's masking patterns with their
# names beside them: each takes the rows below its label, as wide as the
# column.
NAMED_SIZE_LISTS = {2364, 2248, 2941, 2148, 3164}
INPUT_KINDS = {42, 43, 47, 48, 49, 61, 62, 63, 105}
# The buttons every dialog has: OK, Cancel, Yes, No, Close, Help.
DIALOG_BUTTONS = {1, 2, 6, 7, 8, 9}
# Buttons that act on the whole dialog, which stand in its row of buttons
# and in no frame: the margins' Units...
PAGE_BUTTONS = {2505}
TYPE_WORDS = {"STATIC", "STATUS", "CHOICE", "EDIT", "SPIN", "BUTTON", "BMP", "GROUP", "HELP",
              "SCROLLBAR"}
# Sliders (horizontal scroll bars): a slider takes the row below its label
# and its edit, indented as far as a list under its label, so that its
# track is far wider than its handle.
SLIDER_KINDS = {82, 84, 85}
SLIDER_INDENT = 12


def text_px(text, language):
    """Width of a text in pixels, rounding every glyph up as the rasteriser does."""
    px = 0
    for ch in text:
        if ord(ch) >= 0x2E80:
            px += FONT_PX
        elif language == "jp":
            # the Japanese font's Latin letters are at least half an em
            latin = DIGIT_WIDTH if ch.isdigit() else FONT_WIDTHS.get(ch, OTHER_WIDTH)
            px += max(FONT_PX // 2, math.ceil(latin * FONT_PX / 2048))
        elif ch.isdigit():
            px += math.ceil(DIGIT_WIDTH * FONT_PX / 2048)
        else:
            px += math.ceil(FONT_WIDTHS.get(ch, OTHER_WIDTH) * FONT_PX / 2048)
    return px


def text_du(text, language):
    return math.ceil(text_px(text, language) / PX_PER_DU_X) + 1


def existing_dialogs(folder):
    ids = set()
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        for line in (Path(folder) / name).read_text(encoding="utf-8").splitlines():
            words = line.split()
            if len(words) > 1 and words[0] == "dialog":
                try:
                    ids.add(int(words[1], 0))
                except ValueError:
                    pass
    return ids


def page_style(flags):
    if flags & (SHEET_PAGE | 0x0010 | 0x0020):
        return "WS_CHILD|WS_CAPTION|DS_3DLOOK"
    return "WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME|DS_3DLOOK"


# The file dialogs: the file name, its list of files and the file types in
# one column, the folders (under a label of the template alone, over the
# current folder the dialog writes into 1088) and the drives in the next,
# and the buttons in a third; a check box under the columns.  A dialog that
# chooses a folder has the folder column only.
FILE_COLUMN_CX, FILE_BUTTON_CX = 120, 50
FILE_LIST_CY, FILE_LABEL_CY = 68, 9
FILE_FOLDER_TEXT = 1088
FILE_COLUMNS = [
    # (control, y, height): the file name and its files, the types
    [(1090, 6, FILE_LABEL_CY), (1152, 16, CONTROL_CY), (1120, 32, FILE_LIST_CY),
     (1089, 104, FILE_LABEL_CY), (1136, 114, CONTROL_CY)],
    # the folders: the current one, its list, the drives
    [(FILE_FOLDER_TEXT, 16, FILE_LABEL_CY), (1121, 32, FILE_LIST_CY), (1091, 104, FILE_LABEL_CY),
     (1137, 114, CONTROL_CY)],
]
FILE_COLUMN_BOTTOM = 130


def file_layout(page, rows, captions, language):
    """Rectangles of a file dialog's controls and the template's own labels:
    ({control: (x, y, cx, cy)}, [(x, y, cx, cy, text)], (cx, cy))."""
    lang = LANGUAGES.index(language)
    ids = [c for c, _, _ in rows]
    kinds = {c: k for c, _, k in rows}
    placed, labels = {}, []
    x = SHEET_MARGIN
    for column in FILE_COLUMNS:
        members = [(c, y, cy) for c, y, cy in column if c in ids]
        if not members:
            continue
        for c, y, cy in members:
            placed[c] = (x, y, FILE_COLUMN_CX, cy)
            if c == FILE_FOLDER_TEXT and c in captions:
                # the current folder indented under its label
                placed[c] = (x + HEADED_INDENT, y, FILE_COLUMN_CX - HEADED_INDENT, cy)
                labels.append((x, 6, FILE_COLUMN_CX, FILE_LABEL_CY, captions[c][lang]))
        x += FILE_COLUMN_CX + GAP
    # an edit of a dialog with no file column: under the folders
    y = FILE_COLUMN_BOTTOM + 4
    for c in ids:
        if c not in placed and kinds[c] in INPUT_KINDS:
            placed[c] = (SHEET_MARGIN, y, FILE_COLUMN_CX, CONTROL_CY)
            y += CONTROL_CY + 4
    for c in ids:
        if c not in placed and kinds[c] in (22, 41):
            width = text_du(captions.get(c, ("", ""))[lang], language) + BOX_CX
            placed[c] = (SHEET_MARGIN, y, max(width, FILE_COLUMN_CX), ROW_CY)
            y += ROW_PITCH
    # the buttons one under the other, as wide as the widest caption needs
    by = SHEET_MARGIN
    buttons = [c for c in ids if c not in placed]
    button_cx = max([FILE_BUTTON_CX] + [text_du(captions.get(c, ("", ""))[lang], language) + BUTTON_PAD
                                        for c in buttons])
    for c in sorted(buttons, key=lambda c: (c not in DIALOG_BUTTONS, ids.index(c))):
        placed[c] = (x, by, button_cx, BUTTON_CY)
        by += BUTTON_CY + 4
    size = (x + button_cx + SHEET_MARGIN, max(y, by, FILE_COLUMN_BOTTOM) + SHEET_MARGIN)
    return placed, labels, size


def row_key(name, numbered=False):
    """The words of a symbolic name after its kind word: the row it joins.
    A numbered row (TRAY1, TRAY2) is a row of its own when numbered is set."""
    words = name.split("_")
    # the page's word of a control name (ZPD_IDC_EDIT_STATIC_NUP: the layout
    # page's "EDIT") is not its kind word
    first = 3 if words[:2] == ["ZPD", "IDC"] and any(w in TYPE_WORDS for w in words[3:]) else 0
    for i, w in enumerate(words[first:], first):
        if w in TYPE_WORDS:
            rest = words[i + 1:]
            # a list named as a kind of choice (CHOICE_COMBO_RESOLUTION)
            # joins the row of the check box it belongs to (CHOICE_RESOLUTION)
            if rest[:1] == ["COMBO"] and len(rest) > 1:
                rest = rest[1:]
            key = "_".join(rest)
            key = key if numbered else re.sub(r"\d+$", "", key)
            return key or name, w
    return name, ""


class Form:
    """Rows placed into the two columns of a sheet page."""

    def __init__(self, page, language, dialog=False):
        self.page, self.language, self.dialog = page, language, dialog
        self.stretch = 0
        self.column, self.y = 0, SHEET_MARGIN
        self.placed = {}
        self.bottom = 0

    def x0(self):
        return SHEET_MARGIN + self.column * (COLUMN_CX + GAP)

    def room(self, cy, limit):
        # a column still empty takes what is taller than the limit; in a
        # dialog, what no column holds stays under a single row before it
        # (the column is not left with one row above an empty space)
        # (and the columns after it fill as far down as it reaches)
        if self.dialog and cy > limit - SHEET_MARGIN and self.y <= SHEET_MARGIN + ROW_PITCH:
            self.stretch = max(self.stretch, self.y + cy + SHEET_MARGIN)
            return
        limit = max(limit, self.stretch)
        if self.y + cy > limit and self.column < COLUMNS - 1 and self.y > SHEET_MARGIN:
            self.column, self.y = self.column + 1, SHEET_MARGIN

    def put(self, control, x, y, cx, cy, shown_cy=None):
        # a drop-down list's height includes its list, which shows only
        # when opened
        self.placed[control] = (x, y, cx, cy)
        self.bottom = max(self.bottom, y + (cy if shown_cy is None else shown_cy))


def list_headings(data):
    """The lists under a row of column headings: {list: [headings, left to
    right]}, from list_headings.tsv.  A heading heads one list, once."""
    headings = {}
    heads = {}
    for r in read_table(Path(data) / "list_headings.tsv", ["list", "heading"]):
        list_ = num(r, "list", "list_headings.tsv", 1, 65535)
        heading = num(r, "heading", "list_headings.tsv", 1, 65535)
        if heading in heads:
            raise DataError(f"list_headings.tsv:{r['_line']}: control {heading} heads list "
                            f"{heads[heading]} already")
        heads[heading] = list_
        headings.setdefault(list_, []).append(heading)
    return headings


def row_blocks(data):
    """Rows that stay in one column with those after them, from
    row_blocks.tsv: {page: {first control: rows}}."""
    blocks = {}
    for r in read_table(Path(data) / "row_blocks.tsv", ["page", "first", "last", "rows"]):
        blocks.setdefault(num(r, "page", "row_blocks.tsv", 1, 65535), {})[
            num(r, "first", "row_blocks.tsv", 1, 65535)] = num(r, "rows", "row_blocks.tsv", 1, 16)
    return blocks


def measure_table(data):
    """Entry sizes of the owner-drawn lists in pixels, first row of an id."""
    sizes = {}
    for r in read_table(Path(data) / "control_image_sizes.tsv", ["control", "width", "height"]):
        sizes.setdefault(num(r, "control", "control_image_sizes.tsv", 0, 65535),
                         (num(r, "width", "control_image_sizes.tsv", -32768, 32767),
                          num(r, "height", "control_image_sizes.tsv", -32768, 32767)))
    return sizes


def sheet_layout(page, rows, captions, language, limit, measures=None, dialog=False, options=None,
                 swapped=None, headings=None, together=None):
    """Rectangles of a sheet page's controls: {control: (x, y, cx, cy)}.
    In a dialog, numbered rows stay apart and a label whose name differs
    from the input after it still heads that input's row.  swapped gives
    the other captions a control may show ({control: [(en, jp), ...]}): its
    place fits the widest."""
    measures = measures or {}
    together = together or {}
    lang = LANGUAGES.index(language)
    if page in ROW_ORDER:
        first = ROW_ORDER[page]
        rows = sorted(rows, key=lambda r: first.index(r[0]) if r[0] in first else len(first))
    followed = set()
    for label, anchors in FOLLOWS.items():
        present = [r for r in rows if r[0] == label]
        anchor = next((a for a in anchors if any(r[0] == a for r in rows)), None)
        if present and anchor is not None:
            followed.add(anchor)
            rows = [r for r in rows if r[0] != label]
            at = next(i for i, r in enumerate(rows) if r[0] == anchor)
            rows = rows[:at + 1] + present + rows[at + 1:]
    caption = {c: captions[c][lang] for c, _, _ in rows if c in captions}
    for c, texts_ in (swapped or {}).items():
        if c in caption:
            caption[c] = max([caption[c]] + [t[lang] for t in texts_], key=lambda t: text_du(t, language))
    kinds = {c: k for c, _, k in rows}
    names = {c: n for c, n, _ in rows}
    # the room a drop-down list needs: its widest option and its arrow
    needs = {c: max(text_du(t[lang], language) for t in texts_) + COMBO_ARROW
             for c, texts_ in (options or {}).items() if texts_ and c in kinds}
    for c, of in SAME_OPTIONS.items():
        if c in kinds and (options or {}).get(of):
            picture = math.ceil(measures.get(c, (0, 0))[0] / PX_PER_DU_X) + 2
            needs[c] = max(text_du(t[lang], language) for t in options[of]) + picture + COMBO_ARROW
    # a face list needs more than any row beside its label has
    wide = {c: SHEET_CX for c in FACE_LISTS | NAMED_SIZE_LISTS if c in kinds}
    # a list under headers and its headers join no row by their names
    # the lists whose headers the page shows
    shown_ids = {c for c, _, _ in rows}
    headers = {c: heads for c, heads in (headings or {}).items()
               if c in shown_ids and any(h in shown_ids for h in heads)}
    titles = {c: [t for t in LIST_TITLES.get(c, []) if t in shown_ids] for c in headers}
    titled = {t for ts in titles.values() for t in ts}
    keys = {c: (n, "") if c in headers or c in titled or any(c in h for h in headers.values())
            else row_key(n, dialog)
            for c, n, _ in rows}
    if dialog:
        for (c, n, k), (d, _, dk) in zip(rows, rows[1:]):
            sentence = caption.get(c, "").rstrip().endswith((".", "?", "。"))
            if k == 1 and "HELP" not in n and not sentence and dk in INPUT_KINDS and keys[c][0] != keys[d][0] and \
                    not any(keys[m][0] == keys[c][0] for m, _, mk in rows if mk in INPUT_KINDS):
                keys[c] = (keys[d][0], keys[c][1])
    for label, input_ in LABEL_OF.items():
        if label in keys and input_ in keys:
            keys[label] = (keys[input_][0], keys[label][1])
    framed = {m for members in FRAMES.values() for m in members if m in kinds}
    form = Form(page, language, dialog)
    for c in PAGE_WORDS:
        if c in kinds:
            form.placed[c] = (SHEET_MARGIN, SHEET_MARGIN, 0, 0)
    done = set()
    order = [c for c, _, _ in rows]

    def width_of(c):
        k = kinds[c]
        t = caption.get(c, "")
        if k in (22, 41):
            return text_du(t, language) + BOX_CX
        if k in (21, 24) and c in PICTURE_BUTTONS:
            # the picture stands left of the centred caption: room for it on
            # either side
            return text_du(t, language) + BUTTON_PAD + 2 * math.ceil(BUTTON_CY * PX_PER_DU_Y / PX_PER_DU_X)
        if k in (21, 24):
            return max(40, text_du(t, language) + BUTTON_PAD)
        return text_du(t, language)

    def whole_rows(c, cy):
        """The height of a list box of text rows that scrolls: whole rows of
        the measure table's height in sight inside its border, none cut at
        its foot (the nearest such height below, the platform rounding a
        half pixel up; above when that shows fewer than three rows)."""
        entry = measures.get(c, (0, 0))[1]
        if kinds[c] != 47 or c not in NAMED_SIZE_LISTS or entry <= 0:
            return cy

        def rows_fit(du):
            inside = math.floor(du * PX_PER_DU_Y + 0.5) - 2 * LIST_BORDER_PX
            return inside % entry == 0 and inside >= 3 * entry

        for down in range(cy, 0, -1):
            if rows_fit(down):
                return down
        while not rows_fit(cy):
            cy += 1
        return cy

    def fail(c, need, have):
        raise DataError(f"captions.tsv: the {language} caption {caption.get(c)!r} of control {c} on page "
                        f"{page} needs {need} dialog units, its place has {have}")

    def place_row(members, indent, width, slider_below=False, align=False):
        """One row of a label, its inputs, spin, buttons and icons (and a
        slider in the row below it, which stays in the same column).  An
        aligned row indents its label only: its inputs start where those of
        the column's rows do."""
        label = [c for c in members if kinds[c] in (1,) and keys[c][1] in ("STATIC", "STATUS", "")]
        checks = [c for c in members if kinds[c] in (22, 41)]
        # a slider after its label or edit takes the row below
        sliders = [c for c in members if kinds[c] in SLIDER_KINDS]
        if sliders and len(sliders) < len(members):
            members = [c for c in members if c not in sliders]
            place_row(members, indent, width, slider_below=True)
            place_row(sliders, indent + SLIDER_INDENT, width - SLIDER_INDENT)
            return
        # sliders alone are as wide as their row, spins narrow
        inputs = [c for c in members if kinds[c] in (42, 43, 47, 48, 61, 62, 63, 49, 105, 82, 84, 85)]
        spins = [c for c in members if kinds[c] in (23, 81)]
        buttons = [c for c in members if kinds[c] in (21, 24)]
        icons = [c for c in members if kinds[c] == 2 and c not in BLOCKS]
        values = [c for c in members if kinds[c] == 1 and c not in label]
        blocks = [c for c in members if c in BLOCKS]
        extra_cy = max([BLOCKS[c][1] + 2 for c in blocks], default=0)
        if indent == 0:
            # (a picture alone in its row is its own height)
            row_room = 0 if blocks and members == blocks else ROW_PITCH * (2 if slider_below else 1)
            form.room(row_room + extra_cy, limit)
        x = form.x0() + indent
        y = form.y
        cursor = x
        right = x + width
        for c in buttons[::-1]:
            w = width_of(c)
            right -= w
            form.put(c, right, y - 1, w, BUTTON_CY)
            right -= 2
        if icons and members == icons and all(c in ARROWS for c in icons):
            # a picture alone in its row points from the row above to the
            # row below (the layout's scaling arrow): it stands at the start
            for c in icons:
                form.put(c, cursor, y, ICON_CX, ROW_CY)
                cursor += ICON_CX + 2
            icons = []
        for c in icons[::-1]:
            right -= ICON_CX
            form.put(c, right, y, ICON_CX, ROW_CY)
            right -= 2
        for c in checks:
            w = width_of(c)
            if cursor + w > right:
                fail(c, w, right - cursor)
            form.put(c, cursor, y, w, ROW_CY)
            cursor += w + 4
        if dialog and len(label) > 1:
            # a dialog's labels of one row are the texts of its modes: one place
            w = max(max(width_of(c) for c in label), 70) if inputs or values else right - cursor
            if cursor + w > right:
                fail(label[0], w, right - cursor)
            for c in label:
                form.put(c, cursor, y + 2, w, ROW_CY - 2)
            cursor += w + 2
            label = []
        if len(label) > 1:
            # a label and the texts after it (its value, the value's unit)
            label, values = label[:1], label[1:] + values
        for c in label:
            w = max(width_of(c), 70 - (indent if align else 0)) if inputs or values else right - cursor
            if cursor + w > right:
                fail(c, w, right - cursor)
            form.put(c, cursor, y + 2, w, ROW_CY - 2)
            cursor += w + 2
        for i, c in enumerate(values):
            # the last text takes the rest of the row
            w = max(right - cursor, width_of(c)) if i == len(values) - 1 else width_of(c) + 2
            if cursor + w > right:
                fail(c, w, right - cursor)
            form.put(c, cursor, y + 2, w, ROW_CY - 2)
            cursor += w + 2
        row_cy = ROW_PITCH
        if inputs:
            spin_cx = 10 * len(spins)
            w = (right - cursor - spin_cx) // len(inputs)
            if w < 30:
                fail(inputs[0], 30, w)
            for c in inputs:
                if c in needs and w < needs[c]:
                    raise DataError(f"options.tsv: the widest {language} option of list {c} on page {page} "
                                    f"needs {needs[c]} dialog units with the arrow, its place has {w}")
                entry = measures.get(c, (0, 0))[1]
                if kinds[c] in (47, 48) and entry > TALL_ENTRY_PX:
                    # one entry of the measure table is in sight: inside a
                    # list box's border, or as a drop-down's closed part
                    frame = LIST_FRAME_PX if kinds[c] == 47 else COMBO_FRAME_PX
                    shown = math.ceil((entry + frame) / PX_PER_DU_Y)
                    form.put(c, cursor, y, w, shown)
                    row_cy = max(row_cy, shown + 3)
                elif c in BLOCKS:
                    cy = whole_rows(c, BLOCKS[c][1])
                    form.put(c, cursor, y, w, cy)
                    row_cy = max(row_cy, cy + 3)
                else:  # a drop-down list's window is its closed part
                    form.put(c, cursor, y, w, ROW_CY)
                cursor += w
            for c in spins:
                form.put(c, cursor, y, 10, ROW_CY)
                cursor += 10
        elif spins:
            for c in spins:
                form.put(c, cursor, y, 10, ROW_CY)
                cursor += 10
        extra = 0
        alone = not (label or checks or inputs or spins or buttons or icons or values)
        for c in blocks:
            if c in form.placed and kinds[c] not in (2, 50, 49, 105):
                continue
            bw, bh = BLOCKS[c]
            form.put(c, x, y if alone else y + ROW_PITCH, min(bw, width), bh)
            extra = max(extra, bh + 2)
        form.y = y + extra + (0 if alone and blocks else row_cy)

    def members_of(c):
        key = keys[c][0]
        if dialog and kinds[c] == 41:
            return [c]  # a dialog's radio buttons one under the other
        group = [m for m in order if m not in done and m not in framed and keys[m][0] == key
                 and kinds[m] != 4 and m not in TWINS]
        return group or [c]

    def place_twins():
        for twin, of in TWINS.items():
            if twin in kinds and of in form.placed:
                form.put(twin, *form.placed[of])
                done.add(twin)

    def frame_of_dialog(frame):
        """The controls after a dialog's frame up to the next frame, but for
        the dialog's own buttons."""
        out = []
        for m in order[order.index(frame) + 1:]:
            if kinds[m] == 4:
                break
            # a frame of radio buttons holds them and their pictures only
            first = [o for o in out if kinds[o] != 2]
            if first and kinds[first[0]] == 41 and kinds[m] not in (41, 2):
                break
            if m not in done and m not in TWINS and not (kinds[m] in (21, 24) and (m in DIALOG_BUTTONS or "DEFAULT" in names[m]
                                                                                   or m in PAGE_BUTTONS)):
                out.append(m)
        return out

    def place_frame(frame):
        members = [m for m in FRAMES.get(frame, []) if m in kinds]
        if not members and dialog:
            members = frame_of_dialog(frame)
        if not members:
            key = keys[frame][0]
            members = [m for m in order if m not in done and m != frame and keys[m][0] == key and kinds[m] != 4]
        # the radio buttons and checks one under the other, pictures and
        # long texts after them
        inner = COLUMN_CX - 2 * 6
        need = FRAME_PAD + ROW_PITCH * max(1, sum(1 for m in members if kinds[m] in (22, 41, 1, 21)
                                                   or kinds[m] in (61, 63, 48) or kinds[m] in SLIDER_KINDS))
        split = frame in SPLIT_FRAMES and form.column + 1 < COLUMNS
        if split:
            need = FRAME_PAD + (need - FRAME_PAD + 1) // 2
        form.room(need + 4, limit)
        x, y = form.x0(), form.y
        w = width_of(frame) + FRAME_PAD
        if w > COLUMN_CX:
            fail(frame, w, COLUMN_CX)
        form.y = y + FRAME_PAD
        pictures = [m for m in members if kinds[m] == 2 and m not in BLOCKS]
        radios = [m for m in members if m not in pictures]
        pic_cx = ICON_CX if pictures else 0
        # the pictures of no radio button stand side by side on the first
        # row of a frame that opens with a check box or a list, where it
        # leaves it room (one a row from the top else, a radio button's
        # picture beside it)
        loose = [m for m in pictures if PICTURE_BESIDE.get(m) not in members]
        side_cx = len(loose) * (ICON_CX + 2) - 2
        first_row = [m for m in radios if m not in done][:1]
        side_by_side = len(loose) > 1 and len(first_row) == 1 and (
            (kinds[first_row[0]] == 22 and width_of(first_row[0]) <= inner - side_cx - 2) or
            (kinds[first_row[0]] in (42, 43, 48) and needs.get(first_row[0], 0) <= inner - side_cx - 2))
        rows_ = []
        for m in radios:
            if m in done:
                continue
            if kinds[m] in (42, 43, 47, 48, 61, 62, 63, 23, 81, 82, 84, 85) and rows_ and kinds[rows_[-1][0]] == 1:
                rows_[-1].append(m)
            elif kinds[m] == 1 and rows_ and kinds[rows_[-1][0]] == 1 and \
                    keys[m][0] == keys[rows_[-1][0]][0]:
                # the texts of a label's value (OPTIONRAM_TYPE, OPTIONRAM_SUB)
                # stand beside it
                rows_[-1].append(m)
            else:
                rows_.append([m])
            done.add(m)
        headed_rows = {m for h, rs in FRAME_HEADINGS.items() if h in members for m in rs}
        # a frame of two columns: its rows go on in the second from the
        # middle (a group of radio buttons stays in one)
        second = len(rows_) // 2 if split else None
        while second is not None and 0 < second < len(rows_) and \
                kinds[rows_[second][0]] == 41 and kinds[rows_[second - 1][0]] == 41:
            second += 1
        first_bottom = None
        for i, r in enumerate(rows_):
            if i == second:
                first_bottom = form.y
                form.column += 1
                form.y = y + FRAME_PAD
            room = inner - (side_cx if side_by_side and i == 0 else pic_cx) - 2
            if r[0] in headed_rows:
                place_row(r, 6 + HEADED_INDENT, room - HEADED_INDENT)
                continue
            lists = [m for m in r if m in needs or m in wide]
            if kinds[r[0]] == 1 and len(lists) == 1 and \
                    {**needs, **wide}[lists[0]] > room - max(width_of(r[0]), 70) - 2 - 10 * sum(1 for m in r if kinds[m] in (23, 81)):
                # a list too wide for its label's row takes the row below it
                place_row(r[:1], 6, room)
                place_row(r[1:], 18, room - 12)
            else:
                place_row(r, 6, room)
        rows_down = 0
        for m in pictures:
            done.add(m)
            radio = PICTURE_BESIDE.get(m)
            if radio in form.placed:
                form.put(m, x + COLUMN_CX - 6 - ICON_CX, form.placed[radio][1], ICON_CX, ROW_CY)
            elif side_by_side:
                rows_down = 1
                n = loose.index(m) + 1
                form.put(m, x + COLUMN_CX - 6 - n * (ICON_CX + 2) + 2, y + FRAME_PAD, ICON_CX, ROW_CY)
            else:
                form.put(m, x + COLUMN_CX - 6 - ICON_CX, y + FRAME_PAD + rows_down * ROW_PITCH, ICON_CX,
                         ROW_CY)
                rows_down += 1
        bottom = max(form.y, y + FRAME_PAD + rows_down * ROW_PITCH)
        frame_cx = COLUMN_CX
        if first_bottom is not None:
            form.column -= 1
            bottom = max(bottom, first_bottom)
            frame_cx = 2 * COLUMN_CX + GAP
        form.put(frame, x, y, frame_cx, bottom - y + 2)
        done.add(frame)
        form.y = bottom + 6

    def place_headed(c):
        """A list under the row of its column headers.  The rows of a list
        whose painter starts its cells at fixed parts of the row's width
        (CELL_STARTS) have their headers over those cells: the list is made
        as wide as its headers need, two columns at most."""
        heads = [h for h in headers[c] if h in kinds and h not in PAGE_WORDS]
        bw, bh = BLOCKS[c]
        starts = CELL_STARTS.get(c)
        if starts:
            heads = heads[:len(starts)]
            ends = starts[1:] + [CELL_SCALE]
            # the cells' width in pixels: the list's inside less its scroll bar
            need = max(math.ceil((text_px(caption.get(h, ""), language) + 2 + 1) * CELL_SCALE / (e - s))
                       for h, s, e in zip(heads, starts, ends))
            bw = max(bw, math.ceil((need + LIST_CHROME_PX) / PX_PER_DU_X))
            if bw > 2 * COLUMN_CX + GAP:
                fail(heads[0], bw, 2 * COLUMN_CX + GAP)
        form.room(ROW_PITCH * (1 + len(titles[c])) + bh + 2, limit)
        x, y = form.x0(), form.y
        for t in titles[c]:
            # the list's name right over the row of its headings
            if width_of(t) + 1 > bw:
                fail(t, width_of(t) + 1, bw)
            form.put(t, x, y + 2, bw, ROW_CY - 1)
            done.add(t)
            y += ROW_PITCH
        if starts:
            cells = bw * PX_PER_DU_X - LIST_CHROME_PX
            for h, s, e in zip(heads, starts, ends):
                left = math.ceil((LIST_BORDER_PX + cells * s / CELL_SCALE) / PX_PER_DU_X)
                right = math.floor((LIST_BORDER_PX + cells * e / CELL_SCALE - 1) / PX_PER_DU_X)
                picture = HEADER_PICTURES.get(h)
                if picture in kinds and left + width_of(h) + 2 + ICON_CX <= right:
                    # the header's picture right after its text
                    form.put(h, x + left, y + 2, width_of(h) + 1, ROW_CY - 2)
                    form.put(picture, x + left + width_of(h) + 2, y, ICON_CX, ROW_CY)
                    done.add(picture)
                else:
                    form.put(h, x + left, y + 2, right - left, ROW_CY - 2)
                done.add(h)
            wide_lists.append(c)
        hx = x
        for h in heads:
            if h in done:
                continue
            # one unit of room after the text, one apart from the next
            # header (their pixels round apart)
            w = width_of(h) + 1
            if hx + w > x + bw:
                fail(h, w, x + bw - hx)
            form.put(h, hx, y + 2, w, ROW_CY - 2)
            hx += w + 1
            done.add(h)
        form.put(c, x, y + ROW_PITCH, bw, bh)
        done.add(c)
        form.y = y + ROW_PITCH + bh + 6

    def place_block(heading):
        """A heading and its labels, one under the other in one column."""
        members = [m for m in LABEL_BLOCKS[heading] if m in kinds and m not in done]
        form.room(ROW_PITCH * (1 + len(members)), limit)
        done.add(heading)
        place_row([heading], 0, COLUMN_CX)
        for m in members:
            done.add(m)
            place_row([m], 6, COLUMN_CX - 6)

    def place_buttons(buttons):
        """Push buttons in rows of their own under the row before them, as
        many a row as fit the column, all as wide."""
        x0 = form.x0()
        per_row = len(buttons)
        while per_row > 1 and (COLUMN_CX - (per_row - 1) * 4) // per_row < max(width_of(c) for c in buttons):
            per_row -= 1
        # the rows as full as each other
        per_row = -(-len(buttons) // -(-len(buttons) // per_row))
        w = (COLUMN_CX - (per_row - 1) * 4) // per_row
        if w < max(width_of(c) for c in buttons):
            fail(buttons[0], max(width_of(c) for c in buttons), w)
        y = form.y
        for i, c in enumerate(buttons):
            if i and i % per_row == 0:
                y += BUTTON_CY + 4
            form.put(c, x0 + (i % per_row) * (w + 4), y, w, BUTTON_CY)
            done.add(c)
        form.y = y + BUTTON_CY + 4

    wide_lists = []
    headed = {h for heads in headers.values() for h in heads} | titled
    block_of = {m: h for h, members in LABEL_BLOCKS.items() if h in kinds for m in members}
    # Icons of a row of their own (no other control shares their name) stand
    # at the end of the row after them (or, at the page's end, of the row
    # before them): an icon alone pictures nothing beside it.
    in_frames = set(framed)
    if dialog:
        for f in [m for m in order if kinds[m] == 4 and not FRAMES.get(m)]:
            taken = []
            for m in order[order.index(f) + 1:]:
                if kinds[m] == 4:
                    break
                first = [o for o in taken if kinds[o] != 2]
                if first and kinds[first[0]] == 41 and kinds[m] not in (41, 2):
                    break
                taken.append(m)
            in_frames.update(taken)
    special = set(BLOCKS) | ARROWS | in_frames | set(TWINS) | set(PICTURE_BESIDE) | set(LABEL_OF) | \
        set(PAGE_WORDS) | headed | set(block_of) | set(HEADER_PICTURES.values())
    singles = [c for c in order if kinds[c] == 2 and c not in special
               and not any(keys[m][0] == keys[c][0] for m in order if m != c)]
    hosts = [c for c in order if c not in singles and c not in special and kinds[c] not in (2, 4, 21, 24)
             and c not in headers]
    attached = {}
    for c in singles:
        after = [h for h in hosts if order.index(h) > order.index(c)]
        before = [h for h in hosts if order.index(h) < order.index(c)]
        host = after[0] if after else (before[-1] if before else None)
        if ICON_ROWS.get(c) in hosts:
            host = ICON_ROWS[c]
        if host is not None:
            attached.setdefault(host, []).append(c)
            done.add(c)
    numbered_icons = {}
    for host, icons in attached.items():
        key = keys[host][0]
        if re.search(r"\d$", key):
            numbered_icons[re.sub(r"\d+$", "", key)] = len(icons) * (ICON_CX + 2)
    bar = []
    done.update(c for c in PAGE_WORDS if c in kinds)
    for c, name, kind in rows:
        if c in done or c in TWINS:
            continue
        if c in LABEL_BLOCKS or c in block_of:
            place_block(c if c in LABEL_BLOCKS else block_of[c])
            continue
        if kind == 4:
            place_frame(c)
            continue
        if c in headers:
            place_headed(c)
            continue
        if c in framed or c in headed:
            continue
        members = members_of(c)
        members = members + [i for m in members for i in attached.get(m, [])]
        if kind in (21, 24) and len(members) == 1:
            bar.append(c)
            done.add(c)
            continue
        for m in members:
            done.add(m)
        if any(m in together for m in members):
            # (rows that stay in one column with those after them)
            form.room(max(together.get(m, 0) for m in members) * ROW_PITCH, limit)
        if any(m in followed for m in members):
            # the row, a list below it and the tray label under them stay together
            form.room(3 * ROW_PITCH, limit)
        block = next((BESIDE_BLOCKS[m] for m in members if BESIDE_BLOCKS.get(m) in form.placed), None)
        if block is not None and form.placed[block][0] == form.x0() and \
                form.y == form.placed[block][1] + form.placed[block][3] + 2:
            # the row right of the picture, its foot at the picture's
            bx, by, bw, bh = form.placed[block]
            after = form.y
            form.y = by + bh - ROW_CY
            place_row(members, bw + GAP, COLUMN_CX - bw - GAP)
            form.y = max(form.y, after)
            continue
        if len(members) > 1 and all(kinds[m] == 1 for m in members) and \
                len({keys[m][1] for m in members}) == 1 and not any(m in LABEL_OF for m in members):
            # numbered labels alone (TRAY1, TRAY2): a row each
            for m in members:
                place_row([m], 0, COLUMN_CX)
            continue
        first = [m for m in members if kinds[m] in (22, 41, 21, 24)]
        rest = [m for m in members if m not in first]
        lists = [m for m in members if m in needs or m in wide]
        if not any(kinds[m] in (22, 41) for m in first) and len(lists) == 1 and lists[0] in rest and \
                {**needs, **wide}[lists[0]] > COLUMN_CX - 2 - sum(max(width_of(m), 70) + 2 for m in members if kinds[m] == 1) \
                - sum(ICON_CX + 2 for m in members if kinds[m] == 2 and m not in BLOCKS) \
                - 10 * sum(1 for m in members if kinds[m] in (23, 81)) \
                - sum(width_of(m) + 2 for m in members if kinds[m] in (21, 24)):
            # a list too wide for the row of its label takes the row below it
            labels = [m for m in members if kinds[m] == 1 or (kinds[m] == 2 and m not in BLOCKS)]
            # (the label and the list's whole height in one column)
            form.room(ROW_PITCH + max([ROW_PITCH] + [ROW_PITCH + BLOCKS[m][1] + 2 for m in lists if m in BLOCKS]),
                      limit)
            place_row(labels, 0, COLUMN_CX)
            # indented under its label where the indent leaves it room
            indent = 12 if {**needs, **wide}[lists[0]] <= COLUMN_CX - 12 else 0
            place_row([m for m in members if m not in labels], indent, COLUMN_CX - indent)
        elif first and any(kinds[m] in (22, 41) for m in first) and rest and \
                all(kinds[m] == 2 and m not in BLOCKS for m in rest):
            # a check box's icons stand on its row (the copy protection's,
            # fit to Letter's)
            place_row(members, 0, COLUMN_CX)
        elif first and any(kinds[m] in (22, 41) for m in first) and rest:
            form.room(2 * ROW_PITCH, limit)
            place_row(first, 0, COLUMN_CX)
            place_row(rest, 12, COLUMN_CX - 12, align=True)
        elif any(m in UNDER_CHECK for m in members):
            # a row of the check box above, indented as its first row is
            place_row(members, 12, COLUMN_CX - 12, align=True)
        else:
            # the numbered rows of one kind (TRAY1 ... TRAY9) leave the room
            # the icons of one of them take, so their boxes end alike
            icon_room = 0
            if not any(attached.get(m) for m in members):
                icon_room = numbered_icons.get(re.sub(r"\d+$", "", keys[members[0]][0]), 0)
            # (the rows under a box with a spin end their boxes where it does)
            spin_room = 10 if any(m in UNDER_SPIN for m in members) else 0
            place_row(members, 0, COLUMN_CX - icon_room - spin_room)
        for m in members:
            buttons = [b for b in BUTTON_ROWS.get(m, []) if b in kinds and b not in done]
            if buttons:
                place_buttons(buttons)
    place_twins()
    for c in wide_lists:
        # a list wider than its column leaves the next column free beside it
        lx, ly, lw, lh = form.placed[c]
        for o, (ox, oy, ow, oh) in form.placed.items():
            if o != c and ox < lx + lw and ox + ow > lx + COLUMN_CX and oy < ly + lh and oy + oh > ly:
                raise DataError(f"controls.tsv: list {c} of page {page} needs the room of control {o} "
                                f"beside it")
    # Push buttons of no row at the bottom, left to right; a dialog's own
    # buttons last (a page shown in a sheet hides them, the sheet has its own).
    y = form.bottom + 6
    x = SHEET_MARGIN
    bar = [c for c in bar if c not in DIALOG_BUTTONS] + [c for c in bar if c in DIALOG_BUTTONS]
    for c in bar:
        w = width_of(c)
        if x + w > SHEET_CX - SHEET_MARGIN:
            x, y = SHEET_MARGIN, y + BUTTON_CY + 4
        form.put(c, x, y, w, BUTTON_CY)
        x += w + 4
    for c, _, _ in rows:
        if c not in form.placed:
            raise DataError(f"controls.tsv: control {c} of page {page} found no place")
    return form.placed, form.bottom


def templates(data, folder, skip, texts):
    language = FOLDER_LANGUAGE.get(Path(folder).name, "en")
    lang = LANGUAGES.index(language)
    out = ["# Generated by ui/gen/page_templates.py from settings/data/ and ui/resources/texts/.", ""]
    sheets = set(texts.sheet_pages())
    # The captions the page hook may set in place of a template's.
    swapped = {c: [texts.hook_strings[s] for s in ids] for c, ids in texts.hook_captions.items()}
    # One page size for every page of the sheets: the largest they need.
    layouts = {}
    limit = SHEET_LIMIT
    for page in sheets:
        if page in skip:
            continue
        layouts[page] = sheet_layout(page, texts.controls[page], texts.captions, language, limit,
                                     measure_table(data), options=texts.list_options, swapped=swapped,
                                     headings=list_headings(data), together=row_blocks(data).get(page))
    sheet_cy = max((bottom for _, bottom in layouts.values()), default=PAGE_CY) + SHEET_MARGIN
    # The dialogs the pages open are forms too, each as large as it needs.
    dialogs = {}
    for r in texts.page_rows:
        page = num(r, "page", "pages.tsv", 1, 65535)
        flags = num(r, "flags", "pages.tsv", 0, 0xFFFF)
        if page in skip or page in sheets or flags & FILE_PAGE or not texts.controls.get(page):
            continue
        dialogs[page] = sheet_layout(page, texts.controls[page], texts.captions, language, DIALOG_LIMIT,
                                     measure_table(data), dialog=True, options=texts.list_options,
                                     swapped=swapped, headings=list_headings(data),
                                     together=row_blocks(data).get(page))
    for r in texts.page_rows:
        page = num(r, "page", "pages.tsv", 1, 65535)
        if page in skip:
            continue
        flags = num(r, "flags", "pages.tsv", 0, 0xFFFF)
        rows = texts.controls.get(page, [])
        if not rows:
            raise DataError(f"pages.tsv:{r['_line']}: page {page} has no controls")
        title = texts.pages[page][lang]
        help_id = num(r, "help", "pages.tsv", 0, 0xFFFF)
        out.append(f"# {r['name']}")
        own_labels = []
        if flags & FILE_PAGE:
            placed, own_labels, (cx, cy) = file_layout(page, rows, texts.captions, language)
            out.append(f'dialog {page} 0 0 {cx} {cy} {page_style(flags)} {quoted(title)} '
                       f'{FONTS[language]} help={help_id}')
        elif page in dialogs:
            placed, bottom = dialogs[page]
            cx = max(x + w for x, _, w, _ in placed.values()) + SHEET_MARGIN
            # (wide enough for its whole title)
            cx = max(cx, math.ceil((text_px(title, language) + CAPTION_ROOM_PX) / PX_PER_DU_X))
            out.append(f'dialog {page} 0 0 {cx} {bottom + SHEET_MARGIN} {page_style(flags)} {quoted(title)} '
                       f'{FONTS[language]} help={help_id}')
        elif page in layouts:
            out.append(f'dialog {page} 0 0 {SHEET_CX} {sheet_cy} {page_style(flags)} {quoted(title)} '
                       f'{FONTS[language]} help={help_id}')
            placed = layouts[page][0]
        else:
            out.append(f'dialog {page} 0 0 {PAGE_CX} {PAGE_CY} {page_style(flags)} {quoted(title)} '
                       f'{FONTS[language]} help={help_id}')
            columns = -(-len(rows) // MAX_ROWS)
            lines = -(-len(rows) // columns)
            cell_cx = (PAGE_CX - 2 * MARGIN) // columns
            cell_cy = (PAGE_CY - 2 * MARGIN) // lines
            placed = {}
            for i, (control, _, _) in enumerate(rows):
                placed.setdefault(control, (MARGIN + (i // lines) * cell_cx, MARGIN + (i % lines) * cell_cy,
                                            cell_cx - 2, min(cell_cy - 2, CONTROL_CY)))
        placed = dict(placed)
        for x, y, cx, cy, text in own_labels:
            out.append(f'  control {TEMPLATE_LABEL_ID} {STATIC[0]} {x} {y} {cx} {cy} {STATIC[1]} {quoted(text)}')
        for control, caption in TEMPLATE_LABELS.get(page, []):
            x, y, cx, cy = placed[control]
            shift = TEMPLATE_LABEL_CX + TEMPLATE_LABEL_GAP
            placed[control] = (x + shift, y, cx - shift, cy)
            text = texts.captions[caption][lang]
            out.append(f'  control {TEMPLATE_LABEL_ID} {STATIC[0]} {x} {y + 2} {TEMPLATE_LABEL_CX} 10 '
                       f'{STATIC[1]} {quoted(text)}')
        for control, _, kind in rows:
            cls, style = KINDS.get(kind, STATIC)
            if flags & FILE_PAGE and control in FILE_LISTS:
                cls, style = FILE_LIST
            cls, style = OWN_CLASSES.get(control, (cls, style))
            x, y, cx, cy = placed[control]
            if control in PAGE_WORDS:
                style = style.replace("|WS_VISIBLE", "")
            text = texts.captions[control][lang] if control in texts.captions else ""
            out.append(f'  control {control} {cls} {x} {y} {cx} {cy} {style} {quoted(text)}')
        out.append("end")
        out.append("")
    out.append("# Option texts, tooltips and reasons (ui/resources/texts/).")
    for ident_, text in texts.strings(language):
        out.append(f"string {ident_} {quoted(text)}")
    out.append("")
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(sys.argv[2])
    try:
        texts = Texts(Path(sys.argv[1]), folder.parent / "texts", folder)
        text = templates(Path(sys.argv[1]), folder, existing_dialogs(folder), texts)
    except DataError as e:
        print(f"page_templates.py: {e}", file=sys.stderr)
        return 1
    tmp = sys.argv[3] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
