// Compressed pictures handed through as bitmaps: PNG decoded with libpng,
// JPEG with libjpeg, into an engine bitmap of 32 bits per pixel (0x00RRGGBB;
// alpha is dropped, as the bitmap operations have no alpha) before they are
// drawn.
#include "platform/gdi/gdi_internal.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <limits>

#include <jpeglib.h>

namespace zelp::platform::gdi {

// Turns a PNG or JPEG byte stream into a newly created, locked 32-bit top-down engine bitmap. Both
// decoders read only the header first, refuse a picture whose size differs from the expected one,
// and only then create the bitmap and fill it. On success the caller gets the locked surface in
// out and its handle in hbm, and must release both. On failure hbm may already hold a bitmap,
// which is still the caller's to delete.
bool DecodePng(const BYTE* bits, size_t size, SIZEL expected, SURFOBJ*& out, HBITMAP& hbm) {
    if (bits == nullptr || size == 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bits, size))
        return false;
    // BGRA byte order reads as 0xAARRGGBB in a little-endian ULONG, so only the top byte has to be
    // cleared afterwards.
    image.format = PNG_FORMAT_BGRA;
    // Widened to 64 bits before multiplying, so the limit below sees the true size: 40000 x 20000
    // x 4 is 3,200,000,000 and is refused.
    std::uint64_t bytes = static_cast<std::uint64_t>(image.width) * image.height * 4;
    // A picture is decoded only at the size of its surface, so a header
    // cannot make the engine allocate more than the caller's surface.
    if (image.width != static_cast<png_uint_32>(expected.cx) ||
        image.height != static_cast<png_uint_32>(expected.cy) || image.width == 0 ||
        image.height == 0 || image.width > 0x7FFFFFF || image.height > 0x7FFFFFF ||
        bytes > std::numeric_limits<ULONG>::max() / 2) {
        png_image_free(&image);
        return false;
    }
    hbm = EngCreateBitmap({static_cast<LONG>(image.width), static_cast<LONG>(image.height)}, 0,
                          BMF_32BPP, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
    if (hbm == nullptr) {
        png_image_free(&image);
        return false;
    }
    out = EngLockSurface(reinterpret_cast<HSURF>(hbm));
    if (out == nullptr ||
        !png_image_finish_read(&image, nullptr, out->pvScan0, out->lDelta, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // libpng has stored alpha in byte 3 of each pixel; zeroing it leaves the colours as they are,
    // without blending.
    for (LONG y = 0; y < out->sizlBitmap.cy; ++y) {
        BYTE* row = RowOf(out, y);
        for (LONG x = 0; x < out->sizlBitmap.cx; ++x)
            row[4 * x + 3] = 0;
    }
    return true;
}

namespace {

// mgr must stay the first member, because JpegFail casts the jpeg_error_mgr pointer back to the
// whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, so this jumps back into DecodeJpeg.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

} // namespace

bool DecodeJpeg(const BYTE* bits, size_t size, SIZEL expected, SURFOBJ*& out, HBITMAP& hbm) {
    if (bits == nullptr || size == 0 || size > std::numeric_limits<unsigned long>::max())
        return false;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegFail;
    error.mgr.emit_message = JpegQuiet;
    // Nothing that needs a destructor lives between here and the jump.
    std::vector<JSAMPLE>* row = new std::vector<JSAMPLE>();
    // Any fatal libjpeg error after this point lands here; row is set before setjmp and not
    // reassigned, so its value is still valid.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        delete row;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bits, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, which picks a default, and before decompression starts, which
    // fixes the conversion.
    info.out_color_space = JCS_RGB;
    std::uint64_t bytes = static_cast<std::uint64_t>(info.image_width) * info.image_height * 4;
    if (info.image_width != static_cast<JDIMENSION>(expected.cx) ||
        info.image_height != static_cast<JDIMENSION>(expected.cy) || info.image_width == 0 ||
        info.image_height == 0 || bytes > std::numeric_limits<ULONG>::max() / 2) {
        jpeg_destroy_decompress(&info);
        delete row;
        return false;
    }
    jpeg_start_decompress(&info);
    hbm = EngCreateBitmap(
        {static_cast<LONG>(info.output_width), static_cast<LONG>(info.output_height)}, 0, BMF_32BPP,
        BMF_TOPDOWN, nullptr);
    out = hbm != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(hbm)) : nullptr;
    if (out == nullptr || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        delete row;
        return false;
    }
    row->resize(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = row->data();
        LONG y = static_cast<LONG>(info.output_scanline);
        // Leaving the loop early makes jpeg_finish_decompress raise an error for the missing rows,
        // so the result is false.
        if (jpeg_read_scanlines(&info, &line, 1) != 1)
            break;
        for (JDIMENSION x = 0; x < info.output_width; ++x)
            PutPixel(out, static_cast<LONG>(x), y,
                     (static_cast<ULONG>((*row)[3 * x]) << 16) |
                         (static_cast<ULONG>((*row)[3 * x + 1]) << 8) | (*row)[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete row;
    return true;
}

} // namespace zelp::platform::gdi
