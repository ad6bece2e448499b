// Drawing records: the device-level vocabulary of the job stream.  Every
// record starts on a multiple of 4 bytes of its page's record stream and its
// length is a multiple of 4; values are little-endian.  Each writer reserves
// its record in the channel's buffer and returns its address, or null when
// nothing was written.
#pragma once

#include "graphics/gr_stream.h"
#include "platform/gdi/gdi_types.h"

struct BrushState;
struct FontSelection;
struct RealizedBrush;

// Opcodes (byte 0 of every record).
enum : BYTE {
    kRecRectangle = 16,
    kRecCurvePath = 17,
    kRecLinePath = 18,
    kRecClipSpans = 19,
    kRecImage = 32,
    kRecBrush = 48,
    kRecRop = 49,
    kRecBkMode = 50,
    kRecPen = 51,
    kRecLineStyle = 52,
    kRecLineCap = 53,
    kRecLineJoin = 54,
    kRecClipReset = 55,
    kRecPattern = 64,
    kRecFontSelect = 80,
    kRecTextBox = 81,
    kRecString = 82,
    kRecCachedGlyph = 83,
    kRecGlyphData = 84,
    kRecGlyphPositions = 85,
    kRecFontSelectEx = 86,
    kRecUncachedGlyph = 87,
    kRecPageStart = 96,
    kRecPageEnd = 97,
};

// Byte 0 and the three bytes of the record's own behind it.
struct DrawingRecordHeader {
    BYTE opcode;
    BYTE param[3];
};

// Kinds of record 16.
constexpr BYTE kRectFilled = 1;
constexpr BYTE kRectClip = 5;

// Fixed sizes and headers.
constexpr DWORD kRectRecordBytes = 40;
constexpr DWORD kClipRectRecordBytes = 24;
constexpr DWORD kClipSpansHeaderBytes = 24;
constexpr DWORD kImageHeaderBytes = 56;
constexpr DWORD kFontSelectHeaderBytes = 24;
constexpr DWORD kFontSelectExHeaderBytes = 32;
constexpr DWORD kTextBoxRecordBytes = 36;
constexpr DWORD kStringHeaderBytes = 36;
constexpr DWORD kGlyphHeaderBytes = 64;
constexpr DWORD kGlyphDataHeaderBytes = 28;
constexpr DWORD kGlyphPositionsHeaderBytes = 36;
constexpr DWORD kPageStartRecordBytes = 16;

// Field offsets, the writers' and the job decoder's one layout.  Every
// record with a 32-bit length keeps it at byte 4; the drawing records keep
// their box or background rectangle (left, top, right, bottom, 32 bits
// each) at byte 8 and their point (x, y) at byte 24.
constexpr DWORD kRecLengthAt = 4;
constexpr DWORD kRecBoxAt = 8;
constexpr DWORD kRecPointAt = 24;
// Record 16: the second rectangle of a filled or framed rectangle.
constexpr DWORD kRectSecondAt = 24;
// Records 17 and 18: the count of data words, then the subpaths.
constexpr DWORD kPathDataWordsAt = 24;
constexpr DWORD kPathSubpathsAt = 28;
// Record 32: the source's x, y, width and height.
constexpr DWORD kImageSourceAt = 24;
constexpr DWORD kImageSourceWidthAt = 32;
constexpr DWORD kImageSourceHeightAt = 36;
// Record 48: the colours, 3 bytes each.
constexpr DWORD kBrushColoursAt = 4;
// Record 51: the width (16 bits) and the dash mask (32 bits).
constexpr DWORD kPenWidthAt = 2;
constexpr DWORD kPenDashMaskAt = 4;
// Record 54: the miter limit in 1/256.
constexpr DWORD kLineJoinMiterAt = 4;
// Record 64: the count of data bytes (16 bits), then the data.
constexpr DWORD kPatternDataBytesAt = 4;
constexpr DWORD kPatternDataAt = 6;
// Records 80 and 86 (16 bits each; the face name follows the header).
constexpr DWORD kFontFlagsAt = 4;
constexpr DWORD kFontWeightAt = 6;
constexpr DWORD kFontEscapementAt = 8;
constexpr DWORD kFontEmWidthAt = 10;
constexpr DWORD kFontEmHeightAt = 12;
constexpr DWORD kFontLengthAt = 14;
constexpr DWORD kFontLeadingAt = 20;
constexpr DWORD kFontDefaultCharAt = 22;
// Records 81, 82 and 85: the code of a text box, the count of codes of a
// string, the count of entries of glyph positions (16 bits); a text box's
// path data begins with its count of words.
constexpr DWORD kTextCountAt = 32;
constexpr DWORD kTextBoxWordsAt = 36;
// Records 83 and 87: the bitmap's offset, origin (x, y), width and height,
// data bytes, the glyph's code (16 bits) and the compression (8 bits).
constexpr DWORD kGlyphBitmapAt = 32;
constexpr DWORD kGlyphOriginAt = 36;
constexpr DWORD kGlyphWidthAt = 44;
constexpr DWORD kGlyphHeightAt = 48;
constexpr DWORD kGlyphDataBytesAt = 52;
constexpr DWORD kGlyphCodeAt = 60;
constexpr DWORD kGlyphCompressionAt = 62;
// Record 84: data bytes, width, height, the code and the compression.
constexpr DWORD kGlyphDefDataBytesAt = 8;
constexpr DWORD kGlyphDefWidthAt = 12;
constexpr DWORD kGlyphDefHeightAt = 16;
constexpr DWORD kGlyphDefCodeAt = 24;
constexpr DWORD kGlyphDefCompressionAt = 26;
// Record 96: width and height in pixels (32 bits), resolutions (16 bits).
constexpr DWORD kPageWidthAt = 4;
constexpr DWORD kPageHeightAt = 8;
constexpr DWORD kPageXResolutionAt = 12;
constexpr DWORD kPageYResolutionAt = 14;

// Brush record flags.
constexpr BYTE kBrushFlagBase = 0x01;
constexpr BYTE kBrushFlagBackground = 0x08;
constexpr BYTE kBrushFlagThird = 0x10;
constexpr BYTE kBrushFlagText = 0x40;
constexpr BYTE kBrushFlagHostIcm = 0x80;
// Pattern record flags.
constexpr BYTE kPatternFlag24 = 0x01;
constexpr BYTE kPatternFlagHostIcm = 0x40;
constexpr BYTE kPatternFlagPattern = 0x80;
// Font-select flags.
constexpr WORD kFontItalic = 0x0001;
constexpr WORD kFontBold = 0x0002;
constexpr WORD kFontRender1 = 0x0004;
constexpr WORD kFontRender2 = 0x0008;
constexpr WORD kFontRender3OrIndices = 0x0010;
constexpr WORD kFontBoldCopy = 0x0020;
constexpr WORD kFontUnderline = 0x0040;
constexpr WORD kFontVertical = 0x0080;
constexpr WORD kFontRender4 = 0x0200;
constexpr WORD kFontNotDeviceText = 0x2000;
// Image format bits in byte 2 and byte 3.
constexpr BYTE kImageNoPalette = 0x20;
constexpr BYTE kImagePrintMode = 0x04;
// The format code of a 24-bit image.
constexpr DWORD kImageFormat24 = 4;

// One entry of a glyph-positions record.
struct GlyphPositionEntry {
    SHORT dx;
    SHORT dy;
    WORD code;
};
static_assert(sizeof(GlyphPositionEntry) == 6);

// Bits per pixel of an image format code (bits 0-3).
constexpr DWORD GrImageBitsPerPixel(DWORD formatCode) {
    switch (formatCode & 0xF) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 8;
    default:
        return 24;
    }
}
// Length of the face-name bytes a font-select record carries (the name in
// 2-byte units up to the first zero unit, at most the buffer).
DWORD GrFaceNameBytes(const FontSelection* font);

BYTE* GrWriteRectRecord(OutputChannel* channel, const RECTL* rect, const RECTL* second, BYTE kind);
BYTE* GrWriteClipRectRecord(OutputChannel* channel, const RECTL* rect);
BYTE* GrWriteClipRectsRecord(OutputChannel* channel, DWORD spanBytes, BYTE spanFlags,
                             const RECTL* target, const void* spans);
// The image record goes into the buffer in batches of rows (at most 1 MiB
// each); a batch that cannot be reserved takes the record back when none of
// it was flushed yet, and otherwise marks the output failed.  The address
// returned is the record's start only while nothing was flushed since: test
// it for null, do not read through it.
BYTE* GrWriteImageRecord(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                         DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                         DWORD formatCode, const BYTE* rows, const BYTE* palette, BOOL bottomUp);
// The 56-byte header of an image record: the opcode, the three format bytes,
// the record length, the destination (as a rectangle and as x, y, width,
// height) and the source rectangle.
void GrPutImageHeader(BYTE* r, BYTE byte1, BYTE byte2, BYTE byte3, DWORD length, LONG x, LONG y,
                      LONG width, LONG height, DWORD sourceX, DWORD sourceY, DWORD sourceWidth,
                      DWORD sourceHeight);
BYTE* GrWritePlainImageRecord(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                              DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                              DWORD formatCode, const BYTE* rows, const BYTE* palette,
                              BOOL bottomUp);
BYTE* GrWriteBrushRecord(OutputChannel* channel, const BrushState* brush);
BYTE* GrWriteRopRecord(OutputChannel* channel, BYTE rop3);
BYTE* GrWriteBkModeRecord(OutputChannel* channel, BYTE mode);
BYTE* GrWritePenRecord(OutputChannel* channel, WORD width, DWORD dashMask, BYTE styleUnit);
BYTE* GrWriteLineStyleRecord(OutputChannel* channel, BYTE offset);
BYTE* GrWriteLineCapRecord(OutputChannel* channel, BYTE cap);
BYTE* GrWriteLineJoinRecord(OutputChannel* channel, BYTE join, DWORD miterLimit);
BYTE* GrWriteClipResetRecord(OutputChannel* channel);
BYTE* GrWritePatternBrushRecord(OutputChannel* channel, const RealizedBrush* brush);
BYTE* GrWriteFontSelectRecord(OutputChannel* channel, const FontSelection* font);
BYTE* GrWriteFontSelectRecordEx(OutputChannel* channel, const FontSelection* font);
BYTE* GrWriteTextBoxRecord(OutputChannel* channel, const RECTL* box, LONG x, LONG y, WORD code);
BYTE* GrWriteTextBoxDataRecord(OutputChannel* channel, const RECTL* box, LONG x, LONG y, WORD code,
                               const void* data, DWORD dataLength);
BYTE* GrWriteStringRecord(OutputChannel* channel, const RECTL* background, LONG x, LONG y,
                          const WORD* codes, const SHORT* advances, DWORD codeCount,
                          DWORD advanceCount);
BYTE* GrWriteGlyphRecord(OutputChannel* channel, BOOL cacheInUse, const RECTL* box, BYTE flags,
                         WORD code, LONG anchorX, LONG anchorY, LONG originX, LONG originY,
                         DWORD width, DWORD height, const BYTE* data, DWORD bufferSize,
                         DWORD dataLength, BYTE compression);
BYTE* GrWriteGlyphDataRecord(OutputChannel* channel, BYTE flags, WORD code, DWORD width,
                             DWORD height, const BYTE* data, DWORD bufferSize, DWORD dataLength,
                             BYTE compression);
BYTE* GrWriteGlyphPositionsRecord(OutputChannel* channel, const RECTL* background, BYTE flags,
                                  LONG x, LONG y, const GlyphPositionEntry* entries, DWORD count);
BYTE* GrWritePageStartRecord(OutputChannel* channel, DWORD width, DWORD height, WORD xResolution,
                             WORD yResolution);
BYTE* GrWriteEndPageRecord(OutputChannel* channel);
