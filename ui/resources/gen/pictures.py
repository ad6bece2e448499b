#!/usr/bin/env python3
"""Draws the interface's pictures from their shape lists into the text
pictures that resources.py builds into the resource modules.

    pictures.py DATA.txt MODULE OUT.txt

MODULE is "language" (the pictures of the language modules) or "common"
(the common-bitmap module).  DATA holds one statement a line; blank lines and
lines starting with '#' are skipped:

    picture MODULE ID WIDTH HEIGHT BACK   a picture filled with BACK
      box X Y W H COLOUR                  a filled rectangle
      frame X Y W H COLOUR                a one-pixel outline
      disc CX CY R COLOUR                 a filled circle
      hline X Y W COLOUR / vline X Y H COLOUR
      line X1 Y1 X2 Y2 COLOUR             a one-pixel line, both ends drawn
    end

COLOUR is RRGGBB or "key", the key colour (red CC, green 00, blue 33) that the interface draws
transparent.  Errors are reported as FILE:LINE: reason and nothing is
written.
"""
import sys

KEY = "CC0033"  # COLORREF 0x3300CC: red 204, green 0, blue 51
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


SHAPES = {"box": 4, "frame": 4, "disc": 3, "hline": 3, "vline": 3, "line": 4}


class DataError(Exception):
    pass


def colour(word):
    if word == "key":
        return KEY
    if len(word) != 6 or any(c not in "0123456789abcdefABCDEF" for c in word):
        raise DataError(f"colour '{word}' is not RRGGBB or key")
    return word.upper()


def ints(words, count):
    if len(words) != count:
        raise DataError(f"expected {count} numbers, found {len(words)}")
    try:
        return [int(w, 0) for w in words]
    except ValueError:
        raise DataError(f"'{' '.join(words)}' are not all numbers")


class Picture:
    def __init__(self, module, ident, width, height, back):
        self.module, self.ident, self.width, self.height = module, ident, width, height
        self.pixels = [[back] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = c

    def box(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, c)

    def frame(self, x, y, w, h, c):
        for xx in range(x, x + w):
            self.put(xx, y, c)
            self.put(xx, y + h - 1, c)
        for yy in range(y, y + h):
            self.put(x, yy, c)
            self.put(x + w - 1, yy, c)

    def disc(self, cx, cy, r, c):
        for yy in range(cy - r, cy + r + 1):
            for xx in range(cx - r, cx + r + 1):
                if (xx - cx) ** 2 + (yy - cy) ** 2 <= r * r:
                    self.put(xx, yy, c)

    def line(self, x1, y1, x2, y2, c):
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(steps + 1):
            # Each step's point rounded to the nearest pixel (halves upward).
            self.put(x1 + (2 * i * (x2 - x1) + steps) // (2 * steps),
                     y1 + (2 * i * (y2 - y1) + steps) // (2 * steps), c)

    def text(self):
        palette = []
        for row in self.pixels:
            for c in row:
                if c not in palette:
                    palette.append(c)
        if len(palette) > len(DIGITS):
            raise DataError(f"picture {self.ident} has more than {len(DIGITS)} colours")
        index = {c: DIGITS[i] for i, c in enumerate(palette)}
        out = [f'bitmap {self.ident} {self.width} {self.height} "{" ".join(palette)}"']
        out += [f'  row "{"".join(index[c] for c in row)}"' for row in self.pixels]
        out.append("end")
        return "\n".join(out)


def read(path):
    pictures, current = [], None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            words = raw.split()
            if not words or words[0].startswith("#"):
                continue
            try:
                op, args = words[0], words[1:]
                if op == "picture":
                    if current is not None:
                        raise DataError("picture inside a picture")
                    if len(args) != 5 or args[0] not in ("language", "common"):
                        raise DataError("picture MODULE ID WIDTH HEIGHT BACK")
                    ident, width, height = ints(args[1:4], 3)
                    if not (1 <= ident <= 65535 and 1 <= width <= 1024 and 1 <= height <= 1024):
                        raise DataError("id or size out of range")
                    if any(p.ident == ident for p in pictures):
                        raise DataError(f"picture {ident} given twice")
                    current = Picture(args[0], ident, width, height, colour(args[4]))
                elif op == "end":
                    if current is None:
                        raise DataError("end without a picture")
                    pictures.append(current)
                    current = None
                elif current is None:
                    raise DataError(f"'{op}' outside a picture")
                elif op in SHAPES:
                    count = SHAPES[op]
                    if len(args) != count + 1:
                        raise DataError(f"{op} takes {count} numbers and a colour")
                    numbers, c = ints(args[:count], count), colour(args[count])
                    if op == "hline":
                        current.box(numbers[0], numbers[1], numbers[2], 1, c)
                    elif op == "vline":
                        current.box(numbers[0], numbers[1], 1, numbers[2], c)
                    else:
                        getattr(current, op)(*numbers, c)
                else:
                    raise DataError(f"unknown statement '{op}'")
            except DataError as e:
                raise DataError(f"{path}:{lineno}: {e}")
    if current is not None:
        raise DataError(f"{path}: picture {current.ident} has no end")
    return pictures


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("language", "common"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        pictures = read(sys.argv[1])
        text = "\n".join(p.text() for p in pictures if p.module == sys.argv[2])
    except DataError as e:
        print(f"pictures.py: {e}", file=sys.stderr)
        return 1
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write("# Generated by ui/resources/gen/pictures.py. Do not edit.\n" + text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
