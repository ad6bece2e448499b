// The page picture: the records of the runs of record packets are read back
// with the stream reader's checks, and those of the chosen page drawn.  The
// device combines colours by raster operation in ink (a set bit is ink), so
// the ROP3 codes are applied to inverted colour bytes.
#include "graphics/jobdecode/job_render.h"

#include "graphics/gr_records.h"
#include "graphics/gr_stream.h"
#include "graphics/jobdecode/job_record_text.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zelp::jobdecode {
namespace {

std::uint32_t U32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::int32_t I32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(U32(at));
}
std::uint16_t U16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// One byte of a ROP3 applied to pattern, source and destination bytes.
std::uint8_t Rop3(std::uint8_t rop, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop & (1 << i)) == 0) {
            continue;
        }
        out |=
            static_cast<std::uint8_t>(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
    }
    return out;
}

struct Painter {
    JobRaster* raster;
    std::uint8_t rop = 0xCC;
    std::uint8_t brush[3] = {0, 0, 0}; // red, green, blue
    bool clipped = false;
    std::int64_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> spans; // per row, inclusive
    bool spanClip = false;

    bool Inside(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= raster->width || y >= raster->height) {
            return false;
        }
        if (clipped && (x < clipLeft || x >= clipRight || y < clipTop || y >= clipBottom)) {
            return false;
        }
        if (spanClip) {
            for (const auto& [first, last] : spans[static_cast<std::size_t>(y)]) {
                if (x >= first && x <= last) {
                    return true;
                }
            }
            return false;
        }
        return true;
    }
    // Paints source colour (red, green, blue) at (x, y) through the ROP.
    void Put(std::int64_t x, std::int64_t y, const std::uint8_t source[3]) {
        if (!Inside(x, y)) {
            return;
        }
        std::uint8_t* d =
            raster->rgb.data() + (static_cast<std::size_t>(y) * raster->width + x) * 3;
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<std::uint8_t>(~Rop3(rop, static_cast<std::uint8_t>(~brush[c]),
                                                   static_cast<std::uint8_t>(~source[c]),
                                                   static_cast<std::uint8_t>(~d[c])));
        }
    }

    void Rectangle(const std::uint8_t* r) {
        const std::int64_t left = std::max<std::int64_t>(0, std::min(I32(r + 8), I32(r + 16)));
        const std::int64_t right =
            std::min<std::int64_t>(raster->width, std::max(I32(r + 8), I32(r + 16)));
        const std::int64_t top = std::max<std::int64_t>(0, std::min(I32(r + 12), I32(r + 20)));
        const std::int64_t bottom =
            std::min<std::int64_t>(raster->height, std::max(I32(r + 12), I32(r + 20)));
        for (std::int64_t y = top; y < bottom; ++y) {
            for (std::int64_t x = left; x < right; ++x) {
                Put(x, y, brush);
            }
        }
    }

    void ClipRectangle(const std::uint8_t* r) {
        clipped = true;
        spanClip = false;
        clipLeft = std::min(I32(r + 8), I32(r + 16));
        clipRight = std::max(I32(r + 8), I32(r + 16));
        clipTop = std::min(I32(r + 12), I32(r + 20));
        clipBottom = std::max(I32(r + 12), I32(r + 20));
    }

    void ClipSpans(const std::uint8_t* r, std::uint32_t length) {
        const std::uint8_t flags = r[2];
        if ((flags & 0x02) != 0 || !spanClip) {
            spans.assign(raster->height, {});
            spanClip = true;
            clipped = false;
        }
        const bool wide = (flags & 0x10) != 0;
        const std::uint32_t size = wide ? 12 : 6;
        for (std::uint32_t at = 24; at + size <= length; at += size) {
            const std::int64_t y = wide ? I32(r + at) : U16(r + at);
            const std::int64_t first = wide ? I32(r + at + 4) : U16(r + at + 2);
            const std::int64_t last = wide ? I32(r + at + 8) : U16(r + at + 4);
            if (y >= 0 && y < raster->height) {
                spans[static_cast<std::size_t>(y)].emplace_back(first, last);
            }
        }
    }

    void ResetClip() {
        clipped = false;
        spanClip = false;
        spans.clear();
    }

    // An image record whose length the reader has checked against its
    // header: its rows scaled to the destination, nearest pixel.
    void Image(const std::uint8_t* r) {
        const std::uint32_t bpp = GrImageBitsPerPixel(r[2]);
        const bool grey = (r[2] & 0x10) != 0;
        const bool noPalette = (r[2] & kImageNoPalette) != 0;
        const std::uint32_t paletteBytes = noPalette  ? 0
                                           : bpp == 1 ? 6
                                           : bpp == 4 ? 48
                                           : bpp == 8 ? 768
                                                      : 0;
        const std::uint32_t sw = U32(r + 32), sh = U32(r + 36);
        const std::int64_t dx = I32(r + 40), dy = I32(r + 44);
        const std::int64_t dw = I32(r + 48), dh = I32(r + 52);
        if (sw == 0 || sh == 0 || dw <= 0 || dh <= 0) {
            return;
        }
        const std::uint64_t row = (static_cast<std::uint64_t>(sw) * bpp + 31) / 32 * 4;
        const std::uint8_t* palette = r + kImageHeaderBytes;
        const std::uint8_t* rows = palette + paletteBytes;
        const std::int64_t top = std::max<std::int64_t>(dy, 0);
        const std::int64_t bottom = std::min<std::int64_t>(dy + dh, raster->height);
        const std::int64_t left = std::max<std::int64_t>(dx, 0);
        const std::int64_t right = std::min<std::int64_t>(dx + dw, raster->width);
        for (std::int64_t y = top; y < bottom; ++y) {
            const std::uint64_t sy =
                static_cast<std::uint64_t>(y - dy) * sh / static_cast<std::uint64_t>(dh);
            const std::uint8_t* line = rows + sy * row;
            for (std::int64_t x = left; x < right; ++x) {
                const std::uint64_t sx =
                    static_cast<std::uint64_t>(x - dx) * sw / static_cast<std::uint64_t>(dw);
                std::uint8_t colour[3];
                if (bpp == 24) {
                    const std::uint8_t* p = line + sx * 3;
                    colour[0] = p[2];
                    colour[1] = p[1];
                    colour[2] = p[0];
                } else {
                    std::uint32_t index = 0;
                    if (bpp == 8) {
                        index = line[sx];
                    } else if (bpp == 4) {
                        index = (sx % 2) == 0 ? line[sx / 2] >> 4 : line[sx / 2] & 0x0F;
                    } else {
                        index = (line[sx / 8] >> (7 - sx % 8)) & 1;
                    }
                    if (paletteBytes != 0) {
                        const std::uint8_t* e = palette + index * 3;
                        colour[0] = e[2];
                        colour[1] = e[1];
                        colour[2] = e[0];
                    } else {
                        const std::uint32_t levels = (1u << bpp) - 1;
                        const auto g =
                            static_cast<std::uint8_t>(grey ? index : index * 255 / levels);
                        colour[0] = colour[1] = colour[2] = g;
                    }
                }
                Put(x, y, colour);
            }
        }
    }

    void Draw(const std::uint8_t* r, std::uint32_t length) {
        switch (r[0]) {
        case kRecRectangle:
            if (r[2] == kRectClip) {
                ClipRectangle(r);
            } else if (r[2] == kRectFilled) {
                Rectangle(r);
            }
            break;
        case kRecClipSpans:
            ClipSpans(r, length);
            break;
        case kRecClipReset:
            ResetClip();
            break;
        case kRecRop:
            rop = r[1];
            break;
        case kRecBrush:
            brush[0] = r[4];
            brush[1] = r[5];
            brush[2] = r[6];
            break;
        case kRecImage:
            Image(r);
            break;
        default:
            break;
        }
    }
};

// libpng reports errors by a long jump back here; nothing of this frame
// lives across it.
bool WritePng(png_structp png, png_infop info, std::FILE* f, png_bytep* rows, std::uint32_t width,
              std::uint32_t height) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool JobRenderPage(const std::uint8_t* data, std::size_t size, unsigned page, JobRaster* out,
                   std::string* why, std::uint64_t maxPixels) {
    *out = JobRaster{};
    std::vector<std::uint8_t> run;
    unsigned seen = 0;
    bool drawing = false;
    bool finished = false;
    std::unique_ptr<Painter> painter;
    auto readRun = [&]() -> bool {
        std::size_t at = 0;
        while (at < run.size() && !finished) {
            const RecordCheck check = JobCheckRecord(run.data() + at, run.size() - at);
            if (check.state != RecordCheck::kOk) {
                *why = "record " + std::to_string(run[at]) + " at record offset " +
                       std::to_string(at) + ": " +
                       (check.state == RecordCheck::kBad ? check.why : "cut short");
                return false;
            }
            const std::uint8_t* r = run.data() + at;
            if (r[0] == kRecPageStart) {
                ++seen;
                if (seen == page) {
                    const std::uint64_t w = U32(r + 4), h = U32(r + 8);
                    if (w == 0 || h == 0 || w * h > maxPixels) {
                        *why = "page " + std::to_string(page) + " of " + std::to_string(w) + " x " +
                               std::to_string(h) + " pixels cannot be drawn";
                        return false;
                    }
                    out->width = static_cast<std::uint32_t>(w);
                    out->height = static_cast<std::uint32_t>(h);
                    out->rgb.assign(static_cast<std::size_t>(w * h * 3), 0xFF);
                    painter = std::make_unique<Painter>();
                    painter->raster = out;
                    drawing = true;
                }
            } else if (r[0] == kRecPageEnd && drawing) {
                finished = true;
            } else if (drawing) {
                painter->Draw(r, check.length);
            }
            at += check.length;
        }
        run.clear();
        return true;
    };
    std::size_t at = 0;
    while (at < size && !finished) {
        if (size - at < sizeof(PacketHeader)) {
            *why = "a packet header is cut short at byte " + std::to_string(at);
            return false;
        }
        const std::uint32_t length = U32(data + at + 4);
        if (length > size - at - sizeof(PacketHeader)) {
            *why = "the packet at byte " + std::to_string(at) + " announces " +
                   std::to_string(length) + " bytes beyond the end";
            return false;
        }
        const std::uint8_t* payload = data + at + sizeof(PacketHeader);
        if (data[at] == kPacketRecords) {
            run.insert(run.end(), payload, payload + length);
        } else if (!run.empty() && !readRun()) {
            return false;
        }
        at += sizeof(PacketHeader) + length;
    }
    if (!finished && !run.empty() && !readRun()) {
        return false;
    }
    if (!drawing) {
        *why = "the stream has " + std::to_string(seen) + " page" + (seen == 1 ? "" : "s") +
               ", no page " + std::to_string(page);
        return false;
    }
    return true;
}

bool JobWritePng(const JobRaster& raster, const std::string& path, std::string* why) {
    if (raster.width == 0 || raster.height == 0 ||
        raster.rgb.size() != static_cast<std::size_t>(raster.width) * raster.height * 3) {
        *why = "no picture to write";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        *why = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        *why = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(raster.height);
    for (std::uint32_t y = 0; y < raster.height; ++y) {
        rows[y] = const_cast<png_bytep>(raster.rgb.data() +
                                        static_cast<std::size_t>(y) * raster.width * 3);
    }
    const bool written = WritePng(png, info, f, rows.data(), raster.width, raster.height);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        std::fclose(f);
        *why = "cannot write " + path;
        return false;
    }
    const bool closed = std::fclose(f) == 0;
    if (!closed) {
        *why = "cannot write " + path;
    }
    return closed;
}

} // namespace zelp::jobdecode
