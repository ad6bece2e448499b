// Each drawing record read back: its length, the checks of its layout and
// one readable line of its fields.
#include "graphics/jobdecode/job_record_text.h"

#include "graphics/gr_records.h"
#include "graphics/jobdecode/job_glyph.h"
#include "platform/kernel/utf.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace zelp::jobdecode {
namespace {

std::uint32_t U16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::int32_t I16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(U16(p));
}
std::uint32_t U32(const std::uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}
std::int32_t I32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(U32(p));
}
std::uint32_t Colour(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}
constexpr std::uint64_t Round4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Rect(const std::uint8_t* p) {
    return Format("(%d,%d)-(%d,%d)", I32(p), I32(p + 4), I32(p + 8), I32(p + 12));
}

std::string Point(const std::uint8_t* p) {
    return Format("(%d,%d)", I32(p), I32(p + 4));
}

// Multibyte text as it stands, bytes outside printable ASCII as escapes.
std::string Name(const std::uint8_t* p, std::size_t length) {
    std::string out = "\"";
    for (std::size_t i = 0; i < length; ++i) {
        if (p[i] < 0x20 || p[i] >= 0x7F || p[i] == '"' || p[i] == '\\') {
            out += Format("\\x%02x", p[i]);
        } else {
            out += static_cast<char>(p[i]);
        }
    }
    return out + "\"";
}

RecordCheck Bad(std::uint32_t length, std::string why) {
    RecordCheck c;
    c.state = RecordCheck::kBad;
    c.length = length;
    c.why = std::move(why);
    return c;
}

// The length a record gives itself; 0 with need set when more bytes are
// needed to tell, 0 with need clear for an unknown opcode.
std::uint32_t OwnLength(const std::uint8_t* r, std::size_t available, std::size_t* need) {
    *need = 0;
    switch (r[0]) {
    case kRecRop:
    case kRecBkMode:
    case kRecLineStyle:
    case kRecLineCap:
    case kRecClipReset:
    case kRecPageEnd:
        return 4;
    case kRecPen:
    case kRecLineJoin:
        return 8;
    case kRecPageStart:
        return kPageStartRecordBytes;
    case kRecBrush:
        return r[1];
    case kRecPattern:
        if (available < kPatternDataAt) {
            *need = kPatternDataAt;
            return 0;
        }
        return static_cast<std::uint32_t>(Round4(kPatternDataAt + U16(r + kPatternDataBytesAt)));
    case kRecFontSelect:
    case kRecFontSelectEx:
        if (available < kFontLengthAt + 2) {
            *need = kFontLengthAt + 2;
            return 0;
        }
        return U16(r + kFontLengthAt);
    case kRecRectangle:
    case kRecCurvePath:
    case kRecLinePath:
    case kRecClipSpans:
    case kRecImage:
    case kRecTextBox:
    case kRecString:
    case kRecCachedGlyph:
    case kRecGlyphData:
    case kRecGlyphPositions:
    case kRecUncachedGlyph:
        if (available < kRecLengthAt + 4) {
            *need = kRecLengthAt + 4;
            return 0;
        }
        return U32(r + kRecLengthAt);
    default:
        return 0;
    }
}

std::uint32_t MinimumLength(std::uint8_t opcode) {
    switch (opcode) {
    case kRecRectangle:
        return kClipRectRecordBytes;
    case kRecClipSpans:
        return kClipSpansHeaderBytes;
    case kRecCurvePath:
    case kRecLinePath:
        return kPathSubpathsAt;
    case kRecImage:
        return kImageHeaderBytes;
    case kRecBrush:
    case kRecPattern:
        return 8;
    case kRecFontSelect:
        return kFontSelectHeaderBytes + 4;
    case kRecFontSelectEx:
        return kFontSelectExHeaderBytes + 4;
    case kRecTextBox:
        return kTextBoxRecordBytes;
    case kRecString:
        return kStringHeaderBytes;
    case kRecGlyphPositions:
        return kGlyphPositionsHeaderBytes;
    case kRecCachedGlyph:
    case kRecUncachedGlyph:
        return kGlyphHeaderBytes;
    case kRecGlyphData:
        return kGlyphDataHeaderBytes;
    default:
        return 4;
    }
}

const char* PathUse(std::uint8_t use) {
    static const char* const kUses[] = {"stroke",
                                        "fill (alternate)",
                                        "fill (winding)",
                                        "stroke and fill (alternate)",
                                        "stroke and fill (winding)",
                                        "clip"};
    return use < 6 ? kUses[use] : "unknown use";
}

// Records 17 and 18: the subpaths, their counts against the data-word field.
std::string Path(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    std::uint64_t lines = 0, curves = 0, subpaths = 0;
    std::size_t at = kPathSubpathsAt;
    while (at < length) {
        if (length - at < 12) {
            *why = Format("%u bytes after the last subpath", length - static_cast<unsigned>(at));
            return {};
        }
        const std::uint32_t segments = U32(r + at);
        at += 12;
        ++subpaths;
        for (std::uint32_t s = 0; s < segments; ++s) {
            if (length - at < 4) {
                *why = Format("subpath %" PRIu64 " runs past the record's end", subpaths);
                return {};
            }
            const std::uint32_t type = U32(r + at);
            const std::size_t size = type == 0 ? 12 : type == 1 ? 28 : 0;
            if (size == 0) {
                *why = Format("segment type %u in subpath %" PRIu64, type, subpaths);
                return {};
            }
            if (type == 1 && r[0] == kRecLinePath) {
                *why = "a curve in a path of lines";
                return {};
            }
            if (length - at < size) {
                *why = Format("subpath %" PRIu64 " runs past the record's end", subpaths);
                return {};
            }
            at += size;
            (type == 0 ? lines : curves) += 1;
        }
    }
    const std::uint64_t words = 3 * lines + 7 * curves + 3 * subpaths + (subpaths > 1 ? 1 : 0);
    if (words != U32(r + kPathDataWordsAt)) {
        *why = Format("%u data words announced, the subpaths hold %" PRIu64,
                      U32(r + kPathDataWordsAt), words);
        return {};
    }
    const std::uint8_t use = r[2];
    return Format("%s, %s%s%s, %" PRIu64 " subpath%s, %" PRIu64 " line%s, %" PRIu64
                  " curve%s, bounds %s",
                  r[0] == kRecCurvePath ? "path with curves" : "path of lines", PathUse(use & 7),
                  (use & 0x08) != 0 ? ", closed" : "", (use & 0x10) != 0 ? ", several" : "",
                  subpaths, subpaths == 1 ? "" : "s", lines, lines == 1 ? "" : "s", curves,
                  curves == 1 ? "" : "s", Rect(r + kRecBoxAt).c_str());
}

std::string Image(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const std::uint32_t format = static_cast<std::uint32_t>(r[1]) << 16 |
                                 static_cast<std::uint32_t>(r[3] & ~kImagePrintMode) << 8 | r[2];
    const std::uint32_t bpp = GrImageBitsPerPixel(r[2]);
    const bool noPalette = (r[2] & kImageNoPalette) != 0;
    const std::uint32_t palette = noPalette ? 0 : bpp == 1 ? 6 : bpp == 4 ? 48 : bpp == 8 ? 768 : 0;
    const std::uint32_t width = U32(r + kImageSourceWidthAt),
                        height = U32(r + kImageSourceHeightAt);
    const std::uint64_t row = (static_cast<std::uint64_t>(width) * bpp + 31) / 32 * 4;
    const std::uint64_t expected = Round4(kImageHeaderBytes + palette + row * height);
    if (expected != length) {
        *why = Format("a %ux%u image of %u bits with a %u-byte palette needs %" PRIu64
                      " bytes, the record has %u",
                      width, height, bpp, palette, expected, length);
        return {};
    }
    return Format("image %u bit%s%s, %ux%u source at (%u,%u), destination %s, palette %u "
                  "bytes, rows of %" PRIu64 " bytes, format 0x%06x%s",
                  bpp, bpp == 1 ? "" : "s", (r[2] & 0x10) != 0 ? " grey" : "", width, height,
                  U32(r + kImageSourceAt), U32(r + kImageSourceAt + 4), Rect(r + kRecBoxAt).c_str(),
                  palette, row, format, (r[3] & kImagePrintMode) != 0 ? ", image-print" : "");
}

std::string Brush(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const std::uint8_t flags = r[2];
    const unsigned colours = 1 + ((flags & kBrushFlagBackground) != 0 ? 1 : 0) +
                             ((flags & kBrushFlagThird) != 0 ? 1 : 0);
    if ((flags & kBrushFlagBase) == 0) {
        *why = Format("flags 0x%02x lack 0x01", flags);
        return {};
    }
    if (Round4(kBrushColoursAt + 3 * colours) != length) {
        *why = Format("%u colour%s need%s %u bytes, the record has %u", colours,
                      colours == 1 ? "" : "s", colours == 1 ? "s" : "",
                      static_cast<unsigned>(Round4(kBrushColoursAt + 3 * colours)), length);
        return {};
    }
    std::string text = Format("brush, foreground 0x%06x", Colour(r + kBrushColoursAt));
    const std::uint8_t* colour = r + kBrushColoursAt + 3;
    if ((flags & kBrushFlagBackground) != 0) {
        text += Format(", background 0x%06x", Colour(colour));
        colour += 3;
    }
    if ((flags & kBrushFlagThird) != 0) {
        text += Format(", third 0x%06x", Colour(colour));
    }
    if ((flags & kBrushFlagText) != 0)
        text += ", text";
    if ((flags & kBrushFlagHostIcm) != 0)
        text += ", host ICM";
    return text;
}

std::string Pattern(const std::uint8_t* r, std::string* why) {
    const std::uint8_t flags = r[1], side = r[2];
    const std::uint32_t data = U16(r + kPatternDataBytesAt);
    if (side != 0 && side != 16 && side != 32 && side != 64) {
        *why = Format("side %u is none of 16, 32, 64", side);
        return {};
    }
    const std::uint32_t expected = (flags & kPatternFlagPattern) == 0 ? 0
                                   : (flags & kPatternFlag24) != 0    ? side * side * 3u
                                                                      : side * side / 8u;
    if (data != expected) {
        *why = Format("%u data bytes where the side and flags give %u", data, expected);
        return {};
    }
    if ((flags & kPatternFlagPattern) == 0) {
        return Format("pattern: solid%s", (flags & kPatternFlagHostIcm) != 0 ? ", host ICM" : "");
    }
    return Format("pattern %ux%u, %s, %u data bytes%s", side, side,
                  (flags & kPatternFlag24) != 0 ? "24 bits" : "1 bit", data,
                  (flags & kPatternFlagHostIcm) != 0 ? ", host ICM" : "");
}

std::string FontSelect(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const bool ex = r[0] == kRecFontSelectEx;
    const std::uint32_t nameAt = ex ? kFontSelectExHeaderBytes : kFontSelectHeaderBytes;
    std::uint32_t end = nameAt;
    while (end < length && r[end] != 0) {
        ++end;
    }
    if (end == length) {
        *why = "the face name has no terminating zero";
        return {};
    }
    return Format("%s %s, charset %u, pitch and family 0x%02x, flags 0x%04x, weight %u, "
                  "escapement %u, em %ux%u, internal leading %d, default char 0x%04x",
                  ex ? "font select for glyphs" : "font select",
                  Name(r + nameAt, end - nameAt).c_str(), ex ? r[1] : r[2], ex ? r[2] : r[3],
                  U16(r + kFontFlagsAt), U16(r + kFontWeightAt), U16(r + kFontEscapementAt),
                  U16(r + kFontEmWidthAt), U16(r + kFontEmHeightAt), I16(r + kFontLeadingAt),
                  U16(r + kFontDefaultCharAt));
}

std::string TextBox(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    std::string text = Format("text box, code 0x%04x at %s, box %s", U16(r + kTextCountAt),
                              Point(r + kRecPointAt).c_str(), Rect(r + kRecBoxAt).c_str());
    if (r[2] == 0) {
        if (length != kTextBoxRecordBytes) {
            *why = Format("%u bytes without path data", length);
            return {};
        }
        return text;
    }
    if (r[2] != 1 || length < kTextBoxRecordBytes + 4) {
        *why = r[2] != 1 ? Format("data flag %u", r[2]) : "path data without its word count";
        return {};
    }
    return text + Format(", path data of %u words", U32(r + kTextBoxWordsAt));
}

// The UTF-16 character codes of a string record as text: quotes and
// backslashes escaped, control characters and lone surrogates as \uXXXX.
std::string StringText(const std::uint8_t* code, std::uint32_t count) {
    std::string out = "\"";
    auto put = [&out](std::uint32_t c) { zelp::platform::AppendUtf8(c, out); };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t c = U16(code + 2 * i);
        const std::uint32_t next = i + 1 < count ? U16(code + 2 * (i + 1)) : 0;
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            put(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
            out += Format("\\u%04x", c);
        } else {
            put(c);
        }
    }
    return out + "\"";
}

std::string String(const std::uint8_t* r, std::uint32_t length, std::string* why,
                   std::string* codesText) {
    const std::uint32_t codes = U16(r + kTextCountAt);
    const std::uint32_t advances = (r[2] & 0x80) != 0 ? codes : 1;
    const std::uint64_t expected = Round4(kStringHeaderBytes + 2ull * advances + 2ull * codes);
    if (expected != length) {
        *why = Format("%u code%s and %u advance%s need %" PRIu64 " bytes, the record has %u", codes,
                      codes == 1 ? "" : "s", advances, advances == 1 ? "" : "s", expected, length);
        return {};
    }
    const std::uint8_t* code = r + kStringHeaderBytes + 2 * advances;
    for (std::uint32_t i = 0; i < codes; ++i) {
        *codesText += Format("%s%04x", i == 0 ? "" : " ", U16(code + 2 * i));
    }
    std::string adv;
    for (std::uint32_t i = 0; i < advances && i < 16; ++i) {
        adv += Format("%s%d", i == 0 ? "" : " ", I16(r + kStringHeaderBytes + 2 * i));
    }
    if (advances > 16)
        adv += " ...";
    return Format("string %s, %u code%s at %s, background %s, advance%s %s",
                  StringText(code, codes).c_str(), codes, codes == 1 ? "" : "s",
                  Point(r + kRecPointAt).c_str(), Rect(r + kRecBoxAt).c_str(),
                  advances == 1 ? "" : "s", adv.c_str());
}

// The bitmap data of a glyph record against its size and compression kind.
bool GlyphBitmap(const std::uint8_t* bits, std::uint32_t data, std::uint32_t cx, std::uint32_t cy,
                 std::uint8_t compression, std::string* why) {
    if (compression != 2) {
        return true; // raw rows
    }
    const std::uint64_t raw = (static_cast<std::uint64_t>(cx) + 7) / 8 * cy;
    std::string fault;
    if (!JobUnpackGlyph(bits, data, nullptr, raw, &fault)) {
        *why = "compressed bitmap: " + fault;
        return false;
    }
    return true;
}

std::string Glyph(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const std::uint32_t offset = U32(r + kGlyphBitmapAt), data = U32(r + kGlyphDataBytesAt);
    if ((offset != 0 && offset != kGlyphHeaderBytes) || (offset == 0 && data != 0) ||
        data > length - kGlyphHeaderBytes) {
        *why = Format("bitmap at %u with %u data bytes in a record of %u", offset, data, length);
        return {};
    }
    if (offset != 0 && !GlyphBitmap(r + offset, data, U32(r + kGlyphWidthAt),
                                    U32(r + kGlyphHeightAt), r[kGlyphCompressionAt], why)) {
        return {};
    }
    return Format("%s, code 0x%04x, flags 0x%02x, box %s, anchor %s, bitmap %ux%u at %s, %u "
                  "data bytes, compression %u",
                  r[0] == kRecCachedGlyph ? "cached glyph" : "uncached glyph",
                  U16(r + kGlyphCodeAt), r[2], Rect(r + kRecBoxAt).c_str(),
                  Point(r + kRecPointAt).c_str(), U32(r + kGlyphWidthAt), U32(r + kGlyphHeightAt),
                  Point(r + kGlyphOriginAt).c_str(), data, r[kGlyphCompressionAt]);
}

std::string GlyphData(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const std::uint32_t data = U32(r + kGlyphDefDataBytesAt);
    if (data == 0 || data > length - kGlyphDataHeaderBytes) {
        *why = Format("%u data bytes in a record of %u", data, length);
        return {};
    }
    if (!GlyphBitmap(r + kGlyphDataHeaderBytes, data, U32(r + kGlyphDefWidthAt),
                     U32(r + kGlyphDefHeightAt), r[kGlyphDefCompressionAt], why)) {
        return {};
    }
    return Format("glyph definition, code 0x%04x, flags 0x%02x, bitmap %ux%u, %u data bytes, "
                  "compression %u",
                  U16(r + kGlyphDefCodeAt), r[2], U32(r + kGlyphDefWidthAt),
                  U32(r + kGlyphDefHeightAt), data, r[kGlyphDefCompressionAt]);
}

std::string GlyphPositions(const std::uint8_t* r, std::uint32_t length, std::string* why) {
    const std::uint32_t count = U16(r + kTextCountAt);
    if (Round4(kGlyphPositionsHeaderBytes + 6ull * count) != length) {
        *why = Format("%u entries need %u bytes, the record has %u", count,
                      static_cast<unsigned>(Round4(kGlyphPositionsHeaderBytes + 6ull * count)),
                      length);
        return {};
    }
    std::string list;
    for (std::uint32_t i = 0; i < count && i < 8; ++i) {
        const std::uint8_t* e = r + kGlyphPositionsHeaderBytes + 6 * i;
        list += Format("%s(%d,%d) %04x", i == 0 ? "" : ", ", I16(e), I16(e + 2), U16(e + 4));
    }
    if (count > 8)
        list += ", ...";
    return Format("glyph positions, %u entr%s from %s, flags 0x%02x, background %s: %s", count,
                  count == 1 ? "y" : "ies", Point(r + kRecPointAt).c_str(), r[2],
                  Rect(r + kRecBoxAt).c_str(), list.c_str());
}

std::string Describe(const std::uint8_t* r, std::uint32_t length, std::string* why,
                     std::string* codes) {
    switch (r[0]) {
    case kRecRectangle: {
        const bool clip = r[2] == 5 || r[2] == 6;
        if (length != (clip ? kClipRectRecordBytes : kRectRecordBytes)) {
            *why = Format("kind %u with %u bytes", r[2], length);
            return {};
        }
        if (clip) {
            return Format("rectangle, kind %u (clip), %s", r[2], Rect(r + kRecBoxAt).c_str());
        }
        return Format("rectangle, kind %u%s, %s, second %s", r[2], r[2] == 1 ? " (filled)" : "",
                      Rect(r + kRecBoxAt).c_str(), Rect(r + kRectSecondAt).c_str());
    }
    case kRecCurvePath:
    case kRecLinePath:
        return Path(r, length, why);
    case kRecClipSpans:
        if (length == kClipSpansHeaderBytes) {
            *why = "no span bytes";
            return {};
        }
        return Format("clip spans, flags 0x%02x, target %s, %u bytes of spans and padding", r[2],
                      Rect(r + kRecBoxAt).c_str(), length - kClipSpansHeaderBytes);
    case kRecImage:
        return Image(r, length, why);
    case kRecBrush:
        return Brush(r, length, why);
    case kRecRop:
        return Format("ROP 0x%02x", r[1]);
    case kRecBkMode:
        return Format("background mode %u%s", r[1],
                      r[1] == 1   ? " (transparent)"
                      : r[1] == 2 ? " (opaque)"
                                  : "");
    case kRecPen:
        return Format("pen, width %u, dash mask 0x%08x%s, style unit %u", U16(r + kPenWidthAt),
                      U32(r + kPenDashMaskAt),
                      U32(r + kPenDashMaskAt) == 0xFFFFFFFFu ? " (solid)" : "", r[1]);
    case kRecLineStyle:
        return Format("line-style offset %u/32", r[1]);
    case kRecLineCap:
        return Format("line cap %u%s", r[1],
                      r[1] == 0   ? " (round)"
                      : r[1] == 1 ? " (butt)"
                      : r[1] == 2 ? " (square)"
                                  : "");
    case kRecLineJoin:
        return Format("line join %u%s, miter limit %u/256", r[1],
                      r[1] == 0   ? " (round)"
                      : r[1] == 1 ? " (bevel)"
                      : r[1] == 2 ? " (miter)"
                                  : "",
                      U32(r + kLineJoinMiterAt));
    case kRecClipReset:
        return "clip reset";
    case kRecPattern:
        return Pattern(r, why);
    case kRecFontSelect:
    case kRecFontSelectEx:
        return FontSelect(r, length, why);
    case kRecTextBox:
        return TextBox(r, length, why);
    case kRecString:
        return String(r, length, why, codes);
    case kRecCachedGlyph:
    case kRecUncachedGlyph:
        return Glyph(r, length, why);
    case kRecGlyphData:
        return GlyphData(r, length, why);
    case kRecGlyphPositions:
        return GlyphPositions(r, length, why);
    case kRecPageStart:
        return Format("page start, %ux%u pixels, %ux%u dpi", U32(r + kPageWidthAt),
                      U32(r + kPageHeightAt), U16(r + kPageXResolutionAt),
                      U16(r + kPageYResolutionAt));
    case kRecPageEnd:
        return "page end";
    default:
        *why = "unknown opcode";
        return {};
    }
}

} // namespace

RecordCheck JobCheckRecord(const std::uint8_t* record, std::size_t available) {
    RecordCheck check;
    if (available < 4) {
        return check; // need more
    }
    std::size_t need = 0;
    const std::uint32_t length = OwnLength(record, available, &need);
    if (need != 0) {
        return check;
    }
    if (length == 0) {
        return Bad(0, "unknown opcode");
    }
    if (length % 4 != 0) {
        return Bad(length, Format("length %u is not a multiple of 4", length));
    }
    if (length < MinimumLength(record[0])) {
        return Bad(length, Format("length %u is below the %u bytes of its header", length,
                                  MinimumLength(record[0])));
    }
    check.length = length;
    if (available < length) {
        return check;
    }
    std::string why;
    std::string text = Describe(record, length, &why, &check.codes);
    if (!why.empty()) {
        return Bad(length, why);
    }
    check.state = RecordCheck::kOk;
    check.text = Format("record %u ", record[0]) + text + Format(" [%u bytes]", length);
    return check;
}

} // namespace zelp::jobdecode
