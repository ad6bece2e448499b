// The image record: a 56-byte header, the palette and the rows.  Rows go
// into the buffer in batches of at most 1 MiB, so a large image spans chunks
// (and packets) without one reservation of its own size; a 24-bit image on a
// monochrome device goes out as 8-bit grey.
#include "graphics/gr_records.h"

#include "graphics/gr_pdev.h"
#include "graphics/gr_record_bytes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

struct ImageLayout {
    DWORD bitsPerPixel; // of the source
    DWORD paletteBytes; // 0, 6, 48 or 768
    SIZE_T sourceRow;   // bytes of a source row
    DWORD row;          // bytes of a row in the record
    DWORD length;       // the whole record
    bool grey;
};

// The layout, or false when the record cannot be written (no row bytes, or a
// length beyond the 32-bit field).
bool Layout(DWORD sourceWidth, DWORD sourceHeight, DWORD formatCode, const BYTE* palette, bool grey,
            ImageLayout& out) {
    out.bitsPerPixel = GrImageBitsPerPixel(formatCode);
    out.grey = grey;
    out.paletteBytes = 0;
    if (palette != nullptr) {
        out.paletteBytes = out.bitsPerPixel == 1   ? 6
                           : out.bitsPerPixel == 4 ? 48
                           : out.bitsPerPixel == 8 ? 768
                                                   : 0;
    }
    const unsigned long long sourceRow =
        (static_cast<unsigned long long>(sourceWidth) * out.bitsPerPixel + 31) / 32 * 4;
    const unsigned long long row =
        grey ? (static_cast<unsigned long long>(sourceWidth) * 8 + 31) / 32 * 4 : sourceRow;
    const unsigned long long total =
        kImageHeaderBytes + out.paletteBytes + row * static_cast<unsigned long long>(sourceHeight);
    if (row == 0 || row > 0xFFFFFFF0ull || total > 0xFFFFFFF0ull) {
        return false;
    }
    out.sourceRow = static_cast<SIZE_T>(sourceRow);
    out.row = static_cast<DWORD>(row);
    out.length = GrRound4(static_cast<DWORD>(total));
    return true;
}

void FillHeader(BYTE* r, const Pdev* pdev, LONG x, LONG y, LONG width, LONG height, DWORD sourceX,
                DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight, DWORD formatCode,
                const ImageLayout& layout) {
    const BYTE byte2 =
        layout.grey
            ? static_cast<BYTE>((formatCode & 0xF0) | 0x10 | 2 | kImageNoPalette)
            : static_cast<BYTE>(formatCode | (layout.paletteBytes == 0 ? kImageNoPalette : 0));
    GrPutImageHeader(
        r, static_cast<BYTE>(formatCode >> 16), byte2,
        static_cast<BYTE>((formatCode >> 8) |
                          (pdev != nullptr && pdev->imagePrint != 0 ? kImagePrintMode : 0)),
        layout.length, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

// The grey of one blue, green, red pixel.  The weights add up to 1024, so a
// pixel whose three channels are equal keeps that value.
BYTE GreyPixel(const BYTE* bgr) {
    return static_cast<BYTE>((306u * bgr[2] + 601u * bgr[1] + 117u * bgr[0]) >> 10);
}

#if defined(__SSE2__)
// Pixels looked at together: three 16-byte loads of blue, green, red bytes.
constexpr DWORD kGreyBlockPixels = 16;
#endif

#if defined(__SSE2__)
// Byte shuffles that pick channel k (0 blue, 1 green, 2 red) of 16 pixels
// out of the three 16-byte loads of their 48 bytes: channel k of pixel i is
// byte 3i + k, of the first load below 16, of the second below 32, else of
// the third; -1 leaves a byte zero.
struct ChannelShuffles {
    alignas(16) signed char pick[3][3][16];
};
constexpr ChannelShuffles MakeChannelShuffles() {
    ChannelShuffles s{};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 16; ++i) {
            const int at = 3 * i + k;
            for (int load = 0; load < 3; ++load) {
                const int inLoad = at - 16 * load;
                s.pick[k][load][i] =
                    static_cast<signed char>(inLoad >= 0 && inLoad < 16 ? inLoad : -1);
            }
        }
    }
    return s;
}
constexpr ChannelShuffles kChannelShuffles = MakeChannelShuffles();

// The greys of 16 blue, green, red pixels (48 bytes) at once, with the
// weights of GreyPixel: the channels are picked apart with byte shuffles and
// weighed in 32-bit sums, so that every grey is the same as GreyPixel's.
__attribute__((target("ssse3"))) void GreyBlock(BYTE* out, const BYTE* bgr) {
    const __m128i loads[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 16)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 32))};
    __m128i channels[3];
    for (int k = 0; k < 3; ++k) {
        channels[k] = _mm_setzero_si128();
        for (int load = 0; load < 3; ++load) {
            const __m128i pick =
                _mm_load_si128(reinterpret_cast<const __m128i*>(kChannelShuffles.pick[k][load]));
            channels[k] = _mm_or_si128(channels[k], _mm_shuffle_epi8(loads[load], pick));
        }
    }
    const __m128i blue = channels[0], green = channels[1], red = channels[2];
    const __m128i zero = _mm_setzero_si128();
    const __m128i redGreen = _mm_setr_epi16(306, 601, 306, 601, 306, 601, 306, 601);
    const __m128i blueOnly = _mm_setr_epi16(117, 0, 117, 0, 117, 0, 117, 0);
    __m128i grey16[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i r = half == 0 ? _mm_unpacklo_epi8(red, zero) : _mm_unpackhi_epi8(red, zero);
        const __m128i g =
            half == 0 ? _mm_unpacklo_epi8(green, zero) : _mm_unpackhi_epi8(green, zero);
        const __m128i bl =
            half == 0 ? _mm_unpacklo_epi8(blue, zero) : _mm_unpackhi_epi8(blue, zero);
        const __m128i low =
            _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(r, g), redGreen),
                                         _mm_madd_epi16(_mm_unpacklo_epi16(bl, zero), blueOnly)),
                           10);
        const __m128i high =
            _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(r, g), redGreen),
                                         _mm_madd_epi16(_mm_unpackhi_epi16(bl, zero), blueOnly)),
                           10);
        grey16[half] = _mm_packs_epi32(low, high);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(grey16[0], grey16[1]));
}

bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3") != 0;
    return has;
}
#endif

// One grey row from a row of blue, green, red pixels, zero-padded.  Most of
// a page is blank: a block of pixels whose bytes are all one value (white,
// black, any plain grey) is that value in grey, written in one store; any
// other block is weighed 16 pixels at once where the processor can.  With
// ink, ink[0] and ink[1] receive the first and the end pixel of the part of
// the row that is not white (a block at a time; equal for a white row).
void GreyRow(BYTE* out, const BYTE* source, DWORD pixels, DWORD row, DWORD* ink) {
    constexpr BYTE kWhite = 0xFF;
    DWORD first = pixels, end = 0;
    DWORD p = 0;
#if defined(__SSE2__)
    const bool blocks = HasSsse3();
    for (; p + kGreyBlockPixels <= pixels; p += kGreyBlockPixels, source += 3 * kGreyBlockPixels) {
        const __m128i value = _mm_set1_epi8(static_cast<char>(source[0]));
        const __m128i* bytes = reinterpret_cast<const __m128i*>(source);
        const __m128i same =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(bytes), value),
                                        _mm_cmpeq_epi8(_mm_loadu_si128(bytes + 1), value)),
                          _mm_cmpeq_epi8(_mm_loadu_si128(bytes + 2), value));
        if (_mm_movemask_epi8(same) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), value);
            if (source[0] == kWhite) {
                continue;
            }
        } else if (blocks) {
            GreyBlock(out + p, source);
        } else {
            for (DWORD i = 0; i < kGreyBlockPixels; ++i) {
                out[p + i] = GreyPixel(source + 3 * i);
            }
        }
        first = std::min(first, p);
        end = p + kGreyBlockPixels;
    }
#endif
    for (; p < pixels; ++p, source += 3) {
        out[p] = GreyPixel(source);
        if ((source[0] & source[1] & source[2]) != kWhite) {
            first = std::min(first, p);
            end = p + 1;
        }
    }
    std::memset(out + pixels, 0, row - pixels);
    if (ink != nullptr) {
        ink[0] = first < end ? first : 0;
        ink[1] = first < end ? end : 0;
    }
}

// When a later part of the record cannot be reserved: take the record back
// if none of it left yet; otherwise the stream is broken for good, and the
// output is marked failed so that nothing follows the torn record.
BYTE* AbandonRecord(OutputChannel* channel, const RecordMark& mark) {
    if (!GrRollBackRecord(channel, mark) && channel->pdev != nullptr) {
        channel->pdev->flags |= kPdevOutputFailed;
    }
    return nullptr;
}

bool Plain(const Pdev* pdev) {
    return pdev != nullptr && (pdev->printMethod == 5 || pdev->apiUse != 0 || pdev->coreHook != 0 ||
                               pdev->printMethod7 != 0);
}

} // namespace

void GrPutImageHeader(BYTE* r, BYTE byte1, BYTE byte2, BYTE byte3, DWORD length, LONG x, LONG y,
                      LONG width, LONG height, DWORD sourceX, DWORD sourceY, DWORD sourceWidth,
                      DWORD sourceHeight) {
    std::memset(r, 0, kImageHeaderBytes);
    r[0] = kRecImage;
    r[1] = byte1;
    r[2] = byte2;
    r[3] = byte3;
    GrPut32(r + kRecLengthAt, length);
    GrPutRect(r + kRecBoxAt, RECTL{x, y, x + width, y + height});
    GrPut32(r + kImageSourceAt, sourceX);
    GrPut32(r + kImageSourceAt + 4, sourceY);
    GrPut32(r + kImageSourceWidthAt, sourceWidth);
    GrPut32(r + kImageSourceHeightAt, sourceHeight);
    GrPut32(r + 40, static_cast<DWORD>(x));
    GrPut32(r + 44, static_cast<DWORD>(y));
    GrPut32(r + 48, static_cast<DWORD>(width));
    GrPut32(r + 52, static_cast<DWORD>(height));
}

BYTE* GrWritePlainImageRecord(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                              DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                              DWORD formatCode, const BYTE* rows, const BYTE* palette,
                              BOOL bottomUp) {
    ImageLayout layout{};
    if (!Layout(sourceWidth, sourceHeight, formatCode, palette, false, layout)) {
        return nullptr;
    }
    BYTE* r = GrReserveRecord(channel, layout.length);
    if (r == nullptr) {
        return nullptr;
    }
    FillHeader(r, channel->pdev, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
               formatCode, layout);
    if (layout.paletteBytes != 0) {
        std::memcpy(r + kImageHeaderBytes, palette, layout.paletteBytes);
    }
    BYTE* at = r + kImageHeaderBytes + layout.paletteBytes;
    const BYTE* source = rows;
    for (DWORD i = 0; i < sourceHeight; ++i, at += layout.row) {
        std::memcpy(at, source, layout.row);
        source = bottomUp ? source - layout.sourceRow : source + layout.sourceRow;
    }
    std::memset(at, 0, static_cast<SIZE_T>(r + layout.length - at));
    return r;
}

BYTE* GrWriteImageRecord(OutputChannel* channel, LONG x, LONG y, LONG width, LONG height,
                         DWORD sourceX, DWORD sourceY, DWORD sourceWidth, DWORD sourceHeight,
                         DWORD formatCode, const BYTE* rows, const BYTE* palette, BOOL bottomUp) {
    const Pdev* pdev = channel->pdev;
    if (Plain(pdev)) {
        return GrWritePlainImageRecord(channel, x, y, width, height, sourceX, sourceY, sourceWidth,
                                       sourceHeight, formatCode, rows, palette, bottomUp);
    }
    const bool grey = formatCode == kImageFormat24 && pdev != nullptr &&
                      (pdev->machineTypeColor == 0 || pdev->color == 1);
    ImageLayout layout{};
    if (!Layout(sourceWidth, sourceHeight, formatCode, palette, grey, layout)) {
        return nullptr;
    }
    const RecordMark mark = GrMarkRecord(channel);
    // With the 6-byte palette every row lies 2 bytes off the row grid: the
    // first 2 bytes of a row end the reservation before it.
    const bool shifted = layout.paletteBytes == 6;
    const DWORD headBytes = GrRound4(kImageHeaderBytes + layout.paletteBytes);
    BYTE* r = GrReserveRecord(channel, headBytes);
    if (r == nullptr) {
        return nullptr;
    }
    FillHeader(r, pdev, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
               formatCode, layout);
    if (layout.paletteBytes != 0) {
        std::memcpy(r + kImageHeaderBytes, palette, layout.paletteBytes);
    }
    if (shifted) {
        if (sourceHeight > 0) {
            std::memcpy(r + headBytes - 2, rows, 2);
        } else {
            std::memset(r + headBytes - 2, 0, 2);
        }
    }
    // The owner of the rows asked where they are not white (the band loop).
    GrImageInk* ink =
        pdev != nullptr && grey && pdev->bandInk.wanted && pdev->bandInk.capacity >= sourceHeight
            ? &channel->pdev->bandInk
            : nullptr;
    const DWORD perBatch = std::max<DWORD>(1, kRecordFlushThreshold / layout.row);
    const BYTE* source = rows;
    auto next = [&](const BYTE* row) {
        return bottomUp ? row - layout.sourceRow : row + layout.sourceRow;
    };
    for (DWORD done = 0; done < sourceHeight;) {
        const DWORD batch = std::min(perBatch, sourceHeight - done);
        BYTE* at = GrReserveRecord(channel, batch * layout.row);
        if (at == nullptr) {
            return AbandonRecord(channel, mark);
        }
        for (DWORD i = 0; i < batch; ++i, ++done, at += layout.row) {
            const BYTE* following = done + 1 < sourceHeight ? next(source) : nullptr;
            if (grey) {
                GreyRow(at, source, sourceWidth, layout.row,
                        ink != nullptr ? ink->spans + 2 * static_cast<SIZE_T>(done) : nullptr);
            } else if (shifted) {
                std::memcpy(at, source + 2, layout.row - 2);
                if (following != nullptr) {
                    std::memcpy(at + layout.row - 2, following, 2);
                } else {
                    std::memset(at + layout.row - 2, 0, 2);
                }
            } else {
                std::memcpy(at, source, layout.row);
            }
            source = following;
        }
    }
    if (ink != nullptr) {
        ink->rows = sourceHeight;
        ink->width = sourceWidth;
    }
    return r;
}
