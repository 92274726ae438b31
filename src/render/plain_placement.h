// The fast path of glyph placement: a character of the plain style (no
// attribute that changes its strips) ORed straight into the line's rows.
// Used inside render only, by place_glyph and place_text.
#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/int16.h"
#include "render/band.h"
#include "render/render_run.h"
#include "render/style_state.h"

namespace vls {

// Whether the style and the line let place_plain_glyph place glyphs: no
// bold, underline, double width, italic, half height or 14-dot pitch, no
// observer, a line still drawing, and the selected font loaded with its
// glyph table.
inline bool plain_placement(const RenderRun& run, const StyleState& s) {
    return !(s.bold || s.underline || s.double_width || s.italic || s.half_height) &&
           (s.proportional || s.pitch_dots != 14) && run.line.glyph_observer == nullptr &&
           run.line.drawn && run.font.glyphs != nullptr && run.font.loaded_font == s.selected_font;
}

// What place_plain_glyph takes of the run while plain_placement holds.
struct PlainStyle {
    const ListedGlyph* glyphs = nullptr;  // the loaded font's table
    const u8* area = nullptr;             // the loaded font's bytes
    int base = 0;                         // row of row offset 0: 12 + the vertical shift
    int cell = 0;                         // the cell glyphs are centred in; 0 if proportional
    i16 pitch = 0;                        // the advance without proportional spacing
};
inline PlainStyle plain_style(const RenderRun& run, const StyleState& s) {
    PlainStyle p;
    p.glyphs = run.font.glyphs->entry.data();
    p.area = run.font.area;
    p.base = 12 + s.vertical_shift;
    p.cell = s.proportional ? 0 : s.pitch_dots == 24 ? 24 : 20;
    p.pitch = s.pitch_dots;
    return p;
}

// While plain_placement holds, with p its plain_style: place_glyph for
// code (not the blank) when its glyph is in the font's table, its strips
// all fall on rows of the line and its columns inside it, its column is one
// of the line's and the pool has room for every strip. The strips are ORed
// into the line's rows as draw_strip would; true when placed, false
// (nothing changed) otherwise.
inline bool place_plain_glyph(LineState& line, const PlainStyle& p, u8 code) {
    const ListedGlyph& g = p.glyphs[code];
    const int strips = g.strips;
    const int column = line.column;
    if (strips == 0 || static_cast<unsigned>(column) >= unsigned{kColumns} ||
        line.pool_next + strips > kRecordPoolSize)
        return false;
    // glyph_draw's centring in the cell, and the advance.
    const int w = g.width;
    const i16 x0 = line.dot_x;
    int x = x0;
    i16 step = p.pitch;
    if (p.cell == 0) {
        step = static_cast<i16>(g.gap ? w + 5 : w);
    } else if (w < p.cell) {
        x += (p.cell - w) / 2;
    } else if (column != 0) {
        x -= (w - p.cell) / 2;
    }
    const int base = p.base;
    if (static_cast<unsigned>(x) > unsigned{kBandColumns - 32} || base + g.row_min < 0 ||
        base + g.row_max >= kRows)
        return false;

    const u8* area = p.area;
    const int end = x + w + 9;
    // The rows lie one after the other: a strip goes to origin + its row.
    u8* const bitmap = line.line_bitmap[0].data();
    const int origin = base * kBandColumns + x;
#if defined(__SSE2__)
    // or_columns, with the masks of the width loaded once for all strips.
    const u8* mask = kWidthMask.data() + 32 - w;
    const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + 16));
#endif
    for (int k = 0; k < strips; ++k) {
        const ListedStrip st = g.strip[static_cast<std::size_t>(k)];
        u8* to = bitmap + (origin + st.row * kBandColumns);
        const u8* from = area + st.columns;
#if defined(__SSE2__)
        __m128i* t = reinterpret_cast<__m128i*>(to);
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        _mm_storeu_si128(t, _mm_or_si128(_mm_loadu_si128(t), _mm_and_si128(b0, m0)));
        _mm_storeu_si128(t + 1, _mm_or_si128(_mm_loadu_si128(t + 1), _mm_and_si128(b1, m1)));
#else
        or_columns(to, from, w);
#endif
        int& row_end = line.row_end[static_cast<std::size_t>(base + st.row)];
        if (end > row_end) row_end = end;
    }
    line.dirty_rows |= g.rows << (base + g.row_min);
    line.pool_next = static_cast<i16>(line.pool_next + strips);
    line.last_glyph_gap = g.gap;
    line.nonblank_seen = true;
    line.column_x[static_cast<std::size_t>(column)] = x0;
    line.dot_x = add16(x0, step);
    line.prev_char = code;
    if (line.dot_x > line.line_extent) line.line_extent = line.dot_x;
    return true;
}

// While plain_placement holds, with p its plain_style: place_glyph for
// the blank.
inline void place_plain_blank(RenderRun& run, const PlainStyle& p) {
    LineState& line = run.line;
    line.last_glyph_gap = true;
    const i16 x = line.dot_x;
    if (line.column >= 0 && line.column < kColumns) line.column_x[line.column] = x;
    line.dot_x = add16(x, p.cell == 0 ? i16{16 + 5} : p.pitch);
    if (line.nonblank_seen && line.prev_char != 0x20) {
        line.dot_x = add16(line.dot_x, line.space_extra);
        if (line.space_extra_left > 0) {
            line.dot_x = add16(line.dot_x, 1);
            line.space_extra_left = sub16(line.space_extra_left, 1);
        }
    }
    line.prev_char = 0x20;
    if (line.dot_x > line.line_extent) line.line_extent = line.dot_x;
}

}  // namespace vls
