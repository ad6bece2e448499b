// The writers of the fixed and variable drawing records (all but the image
// record): one reservation each, every byte of the record written, padding
// and reserved bytes zero.
#include "graphics/gr_records.h"
#include "graphics/gr_font_selection.h"

#include "graphics/gr_record_bytes.h"
#include "graphics/gr_state_records.h"

#include <cstring>

namespace {

// Reserves a record of length bytes (a multiple of 4), cleared, with its
// opcode in byte 0.
BYTE* Reserve(OutputChannel* channel, BYTE opcode, DWORD length) {
    // A null from the reservation is passed on to the caller, so each writer below tests the
    // result before it stores a field.
    BYTE* record = GrReserveRecord(channel, length);
    if (record != nullptr) {
        // The clearing comes before the opcode, which it would otherwise erase. Writers rely on it
        // for what they leave unstored: the padding up to a multiple of 4, the zeros after a face
        // name and the unused tail of a glyph buffer.
        std::memset(record, 0, length);
        record[0] = opcode;
    }
    return record;
}

// A 4-byte record that carries one value in byte 1.
BYTE* ByteRecord(OutputChannel* channel, BYTE opcode, BYTE value) {
    // Bytes 2 and 3 stay zero from the clearing in Reserve.
    BYTE* r = Reserve(channel, opcode, 4);
    if (r != nullptr) {
        r[1] = value;
    }
    return r;
}

// A record length from a header and a variable part, rounded up to 4; 0
// when it does not fit the 32-bit length field.
DWORD VariableLength(DWORD header, unsigned long long variable) {
    // The sum is made in 64 bits so that a large variable part cannot wrap to a small length. For
    // example, 36 + 7 = 43 is returned as 44.
    const unsigned long long total = header + variable;
    // The limit lies far enough below 2^32 that the + 3 in GrRound4 cannot wrap. Callers take 0 as
    // a refusal and reserve nothing.
    return total > 0xFFFFFFF0ull ? 0 : GrRound4(static_cast<DWORD>(total));
}

WORD FontFlags(const FontSelection* font) {
    WORD flags = 0;
    if (font->italic != 0)
        flags |= kFontItalic;
    if (font->bold != 0)
        flags |= kFontBold;
    if (font->boldCopy != 0)
        flags |= kFontBoldCopy;
    // Underline counts just for the value 1; the fields tested around it count for every value but
    // 0.
    if (font->underline == 1)
        flags |= kFontUnderline;
    if (font->vertical != 0)
        flags |= kFontVertical;
    switch (font->renderKind) {
    case 1:
        flags |= kFontRender1;
        break;
    case 2:
        flags |= kFontRender2;
        break;
    case 3:
        // Render kind 3 shares its bit with glyph-index codes, set again below, so this bit alone
        // does not tell a reader which of the two applied.
        flags |= kFontRender3OrIndices;
        break;
    case 4:
        flags |= kFontRender4;
        break;
    default:
        break;
    }
    if (font->codeKind == kCodeGlyphIndices)
        flags |= kFontRender3OrIndices;
    // This is independent of the switch: a render kind that has no bit there still gets this one
    // unless it is kRenderDeviceText.
    if (font->renderKind != kRenderDeviceText)
        flags |= kFontNotDeviceText;
    return flags;
}

// Records 80 and 86 share every field but the first bytes and the place of
// the face name.
BYTE* WriteFontSelect(OutputChannel* channel, const FontSelection* font, bool downloaded) {
    if (font == nullptr) {
        return nullptr;
    }
    // Both headers are multiples of 4, so the padding at the end depends on the name's length
    // alone.
    const DWORD nameOffset = downloaded ? kFontSelectExHeaderBytes : kFontSelectHeaderBytes;
    const DWORD nameBytes = GrFaceNameBytes(font);
    // Adding 4 before the mask, where GrRound4 adds 3, guarantees a terminator. The name length is
    // even, so 2 or 4 zero bytes follow it: with a 24-byte header, 10 name bytes give 36 (2 zeros)
    // and 12 give 40 (4 zeros). Plain rounding would leave none after 12.
    const DWORD length = (nameOffset + nameBytes + 4) & ~3u;
    BYTE* r = Reserve(channel, downloaded ? kRecFontSelectEx : kRecFontSelect, length);
    if (r == nullptr) {
        return nullptr;
    }
    // The extended record holds these two values one byte earlier, in bytes 1 and 2; its byte 3
    // stays zero.
    if (downloaded) {
        r[1] = font->charSet;
        r[2] = font->pitchAndFamily;
    } else {
        r[2] = font->charSet;
        r[3] = font->pitchAndFamily;
    }
    GrPut16(r + kFontFlagsAt, FontFlags(font));
    GrPut16(r + kFontWeightAt, font->weight);
    GrPut16(r + kFontEscapementAt, static_cast<WORD>(font->escapement));
    GrPut16(r + kFontEmWidthAt, font->emWidth);
    GrPut16(r + kFontEmHeightAt, font->emHeight);
    // Font records keep their length here in 16 bits; byte 4, where other records have a 32-bit
    // length, holds the flags.
    GrPut16(r + kFontLengthAt, length);
    GrPut16(r + kFontLeadingAt, static_cast<WORD>(font->internalLeading));
    GrPut16(r + kFontDefaultCharAt, font->defaultChar);
    std::memcpy(r + nameOffset, font->faceName, nameBytes); // the zero byte after is cleared
    return r;
}

} // namespace

// Steps through the name in 2-byte units and stops at a unit whose two bytes are both zero, so a
// character with one zero byte does not end it. The bound keeps both reads inside the buffer when
// no terminator is there. The result is even and leaves the terminator out: five characters give
// 10.
DWORD GrFaceNameBytes(const FontSelection* font) {
    DWORD bytes = 0;
    while (bytes + 1 < sizeof font->faceName &&
           (font->faceName[bytes] != 0 || font->faceName[bytes + 1] != 0)) {
        bytes += 2;
    }
    return bytes;
}

BYTE* GrWriteRectRecord(OutputChannel* channel, const RECTL* rect, const RECTL* second, BYTE kind) {
    // Kinds 5 and 6 take the 24-byte form with one rectangle, and second is not read. For other
    // kinds the record has 40 bytes and second must point to a rectangle.
    const bool clipForm = kind == 5 || kind == 6;
    BYTE* r = Reserve(channel, kRecRectangle, clipForm ? kClipRectRecordBytes : kRectRecordBytes);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = kind;
    GrPut32(r + kRecLengthAt, clipForm ? kClipRectRecordBytes : kRectRecordBytes);
    GrPutRect(r + kRecBoxAt, *rect);
    if (!clipForm) {
        GrPutRect(r + kRectSecondAt, *second);
    }
    return r;
}

// Passing null as the second rectangle works because kRectClip is 5, one of the short kinds.
BYTE* GrWriteClipRectRecord(OutputChannel* channel, const RECTL* rect) {
    return GrWriteRectRecord(channel, rect, nullptr, kRectClip);
}

BYTE* GrWriteClipRectsRecord(OutputChannel* channel, DWORD spanBytes, BYTE spanFlags,
                             const RECTL* target, const void* spans) {
    const DWORD length = VariableLength(kClipSpansHeaderBytes, spanBytes);
    // An empty span list and a length too big for the field both end here, before anything is
    // reserved.
    if (spanBytes == 0 || length == 0) {
        return nullptr;
    }
    BYTE* r = Reserve(channel, kRecClipSpans, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = spanFlags;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, *target);
    // The spans are copied byte for byte, so the caller must supply them already in the record's
    // layout and byte order.
    std::memcpy(r + kClipSpansHeaderBytes, spans, spanBytes);
    return r;
}

BYTE* GrWriteBrushRecord(OutputChannel* channel, const BrushState* brush) {
    BYTE flags = kBrushFlagBase;
    // The foreground is always written, so the count starts at 1.
    DWORD colours = 1;
    if (brush->kind == 2) {
        flags |= kBrushFlagBackground;
        ++colours;
    }
    if (brush->hasThirdColour != 0) {
        flags |= kBrushFlagThird;
        ++colours;
    }
    if (brush->usage == 2)
        flags |= kBrushFlagText;
    if (brush->hostIcm != 0)
        flags |= kBrushFlagHostIcm;
    // One colour gives 4 + 3 = 7, rounded to 8; two give 12 and three give 16, so the length fits
    // the single byte it is stored in.
    const DWORD length = GrRound4(4 + 3 * colours);
    BYTE* r = Reserve(channel, kRecBrush, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[1] = static_cast<BYTE>(length);
    r[2] = flags;
    BYTE* colour = r + kBrushColoursAt;
    GrPutColour(colour, brush->foreground);
    colour += 3;
    // The same flags that raised the count decide what is stored, so the colours cannot run past
    // the reserved length. They are packed without gaps: the third colour lies at byte 7 without a
    // background and at byte 10 with one.
    if ((flags & kBrushFlagBackground) != 0) {
        GrPutColour(colour, brush->background);
        colour += 3;
    }
    if ((flags & kBrushFlagThird) != 0) {
        GrPutColour(colour, brush->thirdColour);
    }
    return r;
}

BYTE* GrWriteRopRecord(OutputChannel* channel, BYTE rop3) {
    // The pattern-copy code 0xF0 goes out as the source-copy code 0xCC; other codes pass
    // unchanged.
    return ByteRecord(channel, kRecRop, static_cast<BYTE>(rop3 == 0xF0 ? 0xCC : rop3));
}

BYTE* GrWriteBkModeRecord(OutputChannel* channel, BYTE mode) {
    return ByteRecord(channel, kRecBkMode, mode);
}

BYTE* GrWritePenRecord(OutputChannel* channel, WORD width, DWORD dashMask, BYTE styleUnit) {
    BYTE* r = Reserve(channel, kRecPen, 8);
    if (r != nullptr) {
        // Style unit, width and dash mask fill bytes 1 to 7, so this record has no padding.
        r[1] = styleUnit;
        GrPut16(r + kPenWidthAt, width);
        GrPut32(r + kPenDashMaskAt, dashMask);
    }
    return r;
}

BYTE* GrWriteLineStyleRecord(OutputChannel* channel, BYTE offset) {
    return ByteRecord(channel, kRecLineStyle, offset);
}

BYTE* GrWriteLineCapRecord(OutputChannel* channel, BYTE cap) {
    return ByteRecord(channel, kRecLineCap, cap);
}

BYTE* GrWriteLineJoinRecord(OutputChannel* channel, BYTE join, DWORD miterLimit) {
    BYTE* r = Reserve(channel, kRecLineJoin, 8);
    if (r != nullptr) {
        r[1] = join;
        // The value is stored unscaled, so the caller passes it in 1/256 units: a limit of 10 is
        // 2560.
        GrPut32(r + kLineJoinMiterAt, miterLimit);
    }
    return r;
}

BYTE* GrWriteClipResetRecord(OutputChannel* channel) {
    return Reserve(channel, kRecClipReset, 4);
}

BYTE* GrWritePatternBrushRecord(OutputChannel* channel, const RealizedBrush* brush) {
    if (brush == nullptr) {
        return nullptr;
    }
    // A size other than 16, 32 or 64 becomes side 0. The data length is then 0 too, and the record
    // is still written, with no pattern bits.
    const DWORD side =
        brush->size == 16 || brush->size == 32 || brush->size == 64 ? brush->size : 0;
    BYTE flags = 0;
    DWORD dataLength = 0;
    switch (brush->kind) {
    case kBrushSolid:
        break;
    case kBrushPattern1:
        // One bit per pixel: side 16 gives 32 bytes, side 64 gives 512.
        dataLength = side * side / 8;
        break;
    case kBrushPattern24:
        // The kind alone does not fix the format here: 1-bit data is sized as for kBrushPattern1,
        // and just 24-bit data sets kPatternFlag24. The largest case, 64 * 64 * 3 = 12288 bytes,
        // still fits the 16-bit count.
        if (brush->bitsPerPixel == 1) {
            dataLength = side * side / 8;
        } else if (brush->bitsPerPixel == 24) {
            dataLength = side * side * 3;
            flags |= kPatternFlag24;
        } else {
            return nullptr;
        }
        break;
    default:
        return nullptr;
    }
    if (brush->kind != kBrushSolid)
        flags |= kPatternFlagPattern;
    if (brush->hostIcm != 0)
        flags |= kPatternFlagHostIcm;
    const DWORD length = GrRound4(kPatternDataAt + dataLength);
    BYTE* r = Reserve(channel, kRecPattern, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[1] = flags;
    r[2] = static_cast<BYTE>(side);
    r[3] = 1;
    // This is the exact byte count without padding: 32 data bytes make a record of 6 + 32 = 38,
    // rounded to 40, and the field says 32.
    GrPut16(r + kPatternDataBytesAt, dataLength);
    std::memcpy(r + kPatternDataAt, GrBrushBits(brush), dataLength);
    return r;
}

BYTE* GrWriteFontSelectRecord(OutputChannel* channel, const FontSelection* font) {
    return WriteFontSelect(channel, font, false);
}

BYTE* GrWriteFontSelectRecordEx(OutputChannel* channel, const FontSelection* font) {
    return WriteFontSelect(channel, font, true);
}

BYTE* GrWriteTextBoxRecord(OutputChannel* channel, const RECTL* box, LONG x, LONG y, WORD code) {
    // With no data the record is the bare 36-byte header, and its byte 2 is 0.
    return GrWriteTextBoxDataRecord(channel, box, x, y, code, nullptr, 0);
}

BYTE* GrWriteTextBoxDataRecord(OutputChannel* channel, const RECTL* box, LONG x, LONG y, WORD code,
                               const void* data, DWORD dataLength) {
    // A null pointer or a zero length each means no data; the length, byte 2 and the copy below
    // all follow this one test.
    const bool withData = data != nullptr && dataLength != 0;
    const DWORD length = VariableLength(kTextBoxRecordBytes, withData ? dataLength : 0);
    if (length == 0) {
        return nullptr;
    }
    BYTE* r = Reserve(channel, kRecTextBox, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = withData ? 1 : 0;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, *box);
    GrPut32(r + kRecPointAt, static_cast<DWORD>(x));
    GrPut32(r + kRecPointAt + 4, static_cast<DWORD>(y));
    GrPut16(r + kTextCountAt, code);
    if (withData) {
        std::memcpy(r + kTextBoxRecordBytes, data, dataLength);
    }
    return r;
}

BYTE* GrWriteStringRecord(OutputChannel* channel, const RECTL* background, LONG x, LONG y,
                          const WORD* codes, const SHORT* advances, DWORD codeCount,
                          DWORD advanceCount) {
    // The count field has 16 bits, so a longer string is refused rather than cut short.
    if (codeCount > 0xFFFF) {
        return nullptr;
    }
    // The 2ull factors keep the products in 64 bits. Two advances and three codes give 36 + 4 + 6
    // = 46, rounded to 48, with the codes starting at byte 40.
    const DWORD length = VariableLength(kStringHeaderBytes, 2ull * advanceCount + 2ull * codeCount);
    if (length == 0) {
        return nullptr;
    }
    BYTE* r = Reserve(channel, kRecString, length);
    if (r == nullptr) {
        return nullptr;
    }
    // The number of advances is not stored. A single advance leaves this byte 0 but is still
    // written ahead of the codes.
    r[2] = advanceCount > 1 ? 0x80 : 0;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, *background);
    GrPut32(r + kRecPointAt, static_cast<DWORD>(x));
    GrPut32(r + kRecPointAt + 4, static_cast<DWORD>(y));
    GrPut16(r + kTextCountAt, codeCount);
    // With a zero count the array is not touched, so its pointer may then be null; the same holds
    // for the codes.
    if (advanceCount != 0) {
        GrPut16Array(r + kStringHeaderBytes, advances, advanceCount);
    }
    if (codeCount != 0) {
        GrPut16Array(r + kStringHeaderBytes + 2 * advanceCount, codes, codeCount);
    }
    return r;
}

BYTE* GrWriteGlyphRecord(OutputChannel* channel, BOOL cacheInUse, const RECTL* box, BYTE flags,
                         WORD code, LONG anchorX, LONG anchorY, LONG originX, LONG originY,
                         DWORD width, DWORD height, const BYTE* data, DWORD bufferSize,
                         DWORD dataLength, BYTE compression) {
    const bool withData = data != nullptr && dataLength != 0;
    // The record is sized by bufferSize, not dataLength. With bufferSize 100 and dataLength 40 it
    // has 164 bytes, and the last 60 stay zero.
    const DWORD length = VariableLength(kGlyphHeaderBytes, bufferSize);
    if (length == 0 || (withData && dataLength > bufferSize)) {
        return nullptr; // the bitmap would not fit the record its length announces
    }
    // Both opcodes share one layout, so the fields below are the same for either.
    BYTE* r = Reserve(channel, cacheInUse ? kRecCachedGlyph : kRecUncachedGlyph, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = flags;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, *box);
    GrPut32(r + kRecPointAt, static_cast<DWORD>(anchorX));
    GrPut32(r + kRecPointAt + 4, static_cast<DWORD>(anchorY));
    // The offset counts from the start of the record; 0 means that no bitmap is present, even
    // though bufferSize bytes are still reserved.
    GrPut32(r + kGlyphBitmapAt, withData ? kGlyphHeaderBytes : 0);
    GrPut32(r + kGlyphOriginAt, static_cast<DWORD>(originX));
    GrPut32(r + kGlyphOriginAt + 4, static_cast<DWORD>(originY));
    GrPut32(r + kGlyphWidthAt, width);
    GrPut32(r + kGlyphHeightAt, height);
    GrPut32(r + kGlyphDataBytesAt, withData ? dataLength : 0);
    GrPut16(r + kGlyphCodeAt, code);
    r[kGlyphCompressionAt] = compression;
    if (withData) {
        std::memcpy(r + kGlyphHeaderBytes, data, dataLength);
    }
    return r;
}

BYTE* GrWriteGlyphDataRecord(OutputChannel* channel, BYTE flags, WORD code, DWORD width,
                             DWORD height, const BYTE* data, DWORD bufferSize, DWORD dataLength,
                             BYTE compression) {
    // Unlike GrWriteGlyphRecord, this one refuses a glyph without data.
    if (bufferSize == 0 || data == nullptr || dataLength == 0 || dataLength > bufferSize) {
        return nullptr;
    }
    const DWORD length = VariableLength(kGlyphDataHeaderBytes, bufferSize);
    if (length == 0) {
        return nullptr;
    }
    BYTE* r = Reserve(channel, kRecGlyphData, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = flags;
    GrPut32(r + kRecLengthAt, length);
    // The real data size is stored apart from the record length, which also covers the unused
    // buffer and the padding.
    GrPut32(r + kGlyphDefDataBytesAt, dataLength);
    GrPut32(r + kGlyphDefWidthAt, width);
    GrPut32(r + kGlyphDefHeightAt, height);
    GrPut16(r + kGlyphDefCodeAt, code);
    r[kGlyphDefCompressionAt] = compression;
    std::memcpy(r + kGlyphDataHeaderBytes, data, dataLength);
    return r;
}

BYTE* GrWriteGlyphPositionsRecord(OutputChannel* channel, const RECTL* background, BYTE flags,
                                  LONG x, LONG y, const GlyphPositionEntry* entries, DWORD count) {
    // Besides fitting the 16-bit field, this bound keeps 6 * count at 393210 or less, so the
    // 32-bit length below cannot wrap.
    if (count > 0xFFFF) {
        return nullptr;
    }
    const DWORD length = GrRound4(kGlyphPositionsHeaderBytes + 6 * count);
    BYTE* r = Reserve(channel, kRecGlyphPositions, length);
    if (r == nullptr) {
        return nullptr;
    }
    r[2] = flags;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, *background);
    GrPut32(r + kRecPointAt, static_cast<DWORD>(x));
    GrPut32(r + kRecPointAt + 4, static_cast<DWORD>(y));
    GrPut16(r + kTextCountAt, count);
    BYTE* at = r + kGlyphPositionsHeaderBytes;
    // Entries are stored field by field, which keeps them little-endian on every host. Negative
    // offsets keep their two's complement bits: a dx of -2 becomes the bytes FE FF.
    for (DWORD i = 0; i < count; ++i, at += 6) {
        GrPut16(at, static_cast<WORD>(entries[i].dx));
        GrPut16(at + 2, static_cast<WORD>(entries[i].dy));
        GrPut16(at + 4, entries[i].code);
    }
    return r;
}

BYTE* GrWritePageStartRecord(OutputChannel* channel, DWORD width, DWORD height, WORD xResolution,
                             WORD yResolution) {
    BYTE* r = Reserve(channel, kRecPageStart, kPageStartRecordBytes);
    if (r != nullptr) {
        // This record has no length field; the width takes byte 4, and the four values fill bytes
        // 4 to 15.
        GrPut32(r + kPageWidthAt, width);
        GrPut32(r + kPageHeightAt, height);
        GrPut16(r + kPageXResolutionAt, xResolution);
        GrPut16(r + kPageYResolutionAt, yResolution);
    }
    return r;
}

BYTE* GrWriteEndPageRecord(OutputChannel* channel) {
    return Reserve(channel, kRecPageEnd, 4);
}
