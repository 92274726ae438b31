// Band rendering: one row into band_buffer, and the drawing of one strip
// that placement and the records share.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/int16.h"
#include "fonts/font_loader.h"
#include "render/render_run.h"

namespace vls {

// Renders row r (0-24); false when a font cannot be loaded.
bool render_row(RenderRun& run, i16 r);
// ORs column byte v, slanted, into band columns p to p+7 (bit 0 at p, bit 7
// at p+7); columns outside the band are dropped.
void italic_spread(RenderRun& run, i16 p, u8 v);
void italic_spread_into(BandState& band, int p, u8 v);

// The strips of the glyph at offset g of the loaded font and their width.
struct GlyphView {
    u32 g = 0;
    int w = 0;

    u32 columns(int k) const { return g + 2 + static_cast<u32>(k) * (static_cast<u32>(w) + 1); }
};
inline GlyphView view_glyph(const FontState& font, u8 code) {
    GlyphView v;
    v.g = find_glyph(font, code);
    u8 width_byte = font_byte(font, v.g);
    v.w = (width_byte & 0x1F) == 0 ? 32 : (width_byte & 0x1F);
    return v;
}

// A glyph as band rendering writes it: its strips, the first column after
// the centring in its cell, and the number of columns written.
struct GlyphDraw {
    GlyphView v;
    int x = 0;
    int e = 0;
};
// The glyph of code with the style bits, placed in column `column` at x.
inline GlyphDraw glyph_draw(const FontState& font, u8 code, u8 style, u8 column, int x) {
    GlyphDraw d;
    d.v = view_glyph(font, code);
    const int w = d.v.w;
    int e = w;
    if ((style & kStyleProportional) == 0) {
        int c = 20;
        if (style & kStylePitch14) {
            c = 14;
            e = (w + 1) / 2;
        } else if (style & kStylePitch24) {
            c = 24;
        }
        if (e < c) {
            x += (c - e) / 2;
        } else if (column != 0) {
            x -= (e - c) / 2;
        }
    }
    d.x = x;
    d.e = e;
    return d;
}
// ORs strip k of the glyph into row (1920 columns) with the style; returns
// the row's band_end for it (the last column written and the 9 that cover
// bold and slant), or 0 when the strip prints nothing. work holds the
// transformed columns.
int draw_strip_styled(const FontState& font, const GlyphDraw& d, u8 style, int k, u8* row,
                      std::array<u8, 32>& work);

// 0FFh in the first 32 bytes and 0 in the next 32: the 32 bytes from
// kWidthMask + 32 - n keep the first n bytes of a 32-byte block.
inline constexpr std::array<u8, 64> kWidthMask = [] {
    std::array<u8, 64> m{};
    for (int i = 0; i < 32; ++i) m[i] = 0xFF;
    return m;
}();

// ORs the first n (1 to 32) bytes at from into to; the bytes past n OR a 0
// into their column. Both blocks must have 32 bytes. Whole blocks keep the
// code free of branches on the low bits of n, which vary from glyph to glyph.
inline void or_columns(u8* to, const u8* from, int n) {
    const u8* mask = kWidthMask.data() + 32 - n;
#if defined(__SSE2__)
    // Two blocks of 16 whatever n is: no loop, and the masked bytes OR 0.
    for (int i = 0; i < 32; i += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        __m128i* t = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(t, _mm_or_si128(_mm_loadu_si128(t), _mm_and_si128(b, m)));
    }
#else
    for (int i = 0; i < n; i += 8) {
        std::uint64_t a, b, m;
        std::memcpy(&a, to + i, sizeof a);
        std::memcpy(&b, from + i, sizeof b);
        std::memcpy(&m, mask + i, sizeof m);
        a |= b & m;
        std::memcpy(to + i, &a, sizeof a);
    }
#endif
}

// draw_strip_styled, with the plain strip inside the row (most of them)
// ORed straight from the font.
inline int draw_strip(const FontState& font, const GlyphDraw& d, u8 style, int k, u8* row,
                      std::array<u8, 32>& work) {
    constexpr u8 kStyled =
        kStyleHalfHeight | kStylePitch14 | kStyleDoubleWidth | kStyleBold | kStyleItalic;
    if ((style & kStyled) == 0 && d.x >= 0 && d.x + 32 <= kBandColumns) {
        if (const u8* src = font_span(font, d.v.columns(k), 32)) {
            or_columns(row + d.x, src, d.e);
            return d.x + d.e + 9;
        }
    }
    return draw_strip_styled(font, d, style, k, row, work);
}

}  // namespace vls
