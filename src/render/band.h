// Band rendering: one row of placement records into band_buffer.
#pragma once

#include <array>

#include "base/int16.h"
#include "render/render_run.h"

namespace vls {

// Renders row r (0-24); 0, or -1 when a font cannot be loaded.
i16 render_row(RenderRun& run, i16 r);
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
GlyphView view_glyph(const FontState& font, u8 code);

// A glyph as band rendering writes it: its strips, the first column after
// the centring in its cell, and the number of columns written.
struct GlyphDraw {
    GlyphView v;
    int x = 0;
    int e = 0;
};
// The glyph of code with the style bits, placed in column `column` at x.
GlyphDraw glyph_draw(const FontState& font, u8 code, u8 style, u8 column, int x);
// ORs strip k of the glyph into row (1920 columns) with the style; returns
// the row's band_end for it (the last column written and the 9 that cover
// bold and slant), or 0 when the strip prints nothing. work holds the
// transformed columns.
int draw_strip(const FontState& font, const GlyphDraw& d, u8 style, int k, u8* row,
               std::array<u8, 32>& work);

}  // namespace vls
