// Small engine bitmaps for the graphics engine's tests.
#pragma once

#include "platform/gdi/gdi_engine.h"
#include "platform/gdi/gdi_host.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace zelp::test {

// An engine bitmap that is deleted with the test, with pixel access by value.
class EngBitmap {
  public:
    EngBitmap(LONG cx, LONG cy, ULONG format, bool topDown = true) {
        hbm_ = EngCreateBitmap({cx, cy}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
        so_ = hbm_ != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(hbm_)) : nullptr;
    }
    ~EngBitmap() {
        if (hbm_ != nullptr)
            EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
    }
    EngBitmap(const EngBitmap&) = delete;
    EngBitmap& operator=(const EngBitmap&) = delete;

    SURFOBJ* so() const { return so_; }
    LONG cx() const { return so_->sizlBitmap.cx; }
    LONG cy() const { return so_->sizlBitmap.cy; }

    int Bits() const {
        const ULONG bits = GdiFormatBits(so_->iBitmapFormat);
        return bits != 0 ? static_cast<int>(bits) : 32;
    }
    ULONG Get(LONG x, LONG y) const {
        const BYTE* row = static_cast<const BYTE*>(so_->pvScan0) + y * so_->lDelta;
        int bits = Bits();
        if (bits < 8) {
            int perByte = 8 / bits;
            int shift = 8 - bits * (x % perByte + 1);
            return (row[x / perByte] >> shift) & ((1u << bits) - 1);
        }
        ULONG v = 0;
        for (int i = 0; i < bits / 8; ++i)
            v |= static_cast<ULONG>(row[x * bits / 8 + i]) << (8 * i);
        return v;
    }
    void Set(LONG x, LONG y, ULONG v) {
        RECTL r{x, y, x + 1, y + 1};
        EngEraseSurface(so_, &r, v);
    }
    // Rows of values, top row first.
    void Fill(std::initializer_list<std::initializer_list<ULONG>> rows) {
        LONG y = 0;
        for (auto& row : rows) {
            LONG x = 0;
            for (ULONG v : row)
                Set(x++, y, v);
            ++y;
        }
    }
    std::vector<std::vector<ULONG>> Rows() const {
        std::vector<std::vector<ULONG>> out(static_cast<size_t>(cy()));
        for (LONG y = 0; y < cy(); ++y)
            for (LONG x = 0; x < cx(); ++x)
                out[static_cast<size_t>(y)].push_back(Get(x, y));
        return out;
    }
    // One text row per scan line, '#' for non-zero pixels.
    std::string Picture() const {
        std::string out;
        for (LONG y = 0; y < cy(); ++y) {
            for (LONG x = 0; x < cx(); ++x)
                out += Get(x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    }

  private:
    HBITMAP hbm_ = nullptr;
    SURFOBJ* so_ = nullptr;
};

using Rows = std::vector<std::vector<ULONG>>;

// Draws a width x height 8-bit page whole and then band by band, each band
// drawn with its top (draw(bitmap, top)), and checks that every band holds
// the page's rows.  Answers how many pixels of the page have the index ink,
// or -1 after the first band pixel that differs (a failure is added).
template <class Draw> int BandsMatchPage(LONG width, LONG height, LONG band, BYTE ink, Draw draw) {
    EngBitmap page(width, height, BMF_8BPP);
    draw(page, 0);
    int inked = 0;
    for (LONG top = 0; top < height; top += band) {
        EngBitmap rows(width, band, BMF_8BPP);
        draw(rows, top);
        for (LONG y = 0; y < band && top + y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                if (rows.Get(x, y) != page.Get(x, top + y)) {
                    ADD_FAILURE() << "band differs from the page at " << x << "," << top + y;
                    return -1;
                }
                inked += page.Get(x, top + y) == ink ? 1 : 0;
            }
    }
    return inked;
}

} // namespace zelp::test
