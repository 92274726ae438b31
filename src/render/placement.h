// Glyph placement: strips of each character's glyph on the rows of the line.
#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/int16.h"
#include "render/band.h"
#include "render/render_run.h"

namespace vls {

// Places character code at dot_x in column `column` and advances dot_x.
void place_glyph(RenderRun& run, i16 code);
// Places the strips of code's glyph at vertical shift [1/216 in]; returns its width.
i16 place_strips(RenderRun& run, i16 code, i16 shift);
// Empties the line.
void reset_line(RenderRun& run);

// Whether the style and the line let place_plain_glyph place glyphs: no
// bold, underline, double width, italic, half height or 14-dot pitch, no
// observer, a line still drawing, and the selected font loaded with its
// glyph table.
inline bool plain_placement(const RenderRun& run) {
    const StyleState& s = run.style;
    return (s.bold | s.underline | s.double_width | s.italic | s.half_height) == 0 &&
           (s.proportional != 0 || s.pitch_dots != 14) && run.line.glyph_observer == nullptr &&
           run.line.drawn != 0 && run.font.glyphs != nullptr &&
           run.font.loaded_font == s.selected_font;
}

// While plain_placement holds: place_glyph for code (not the blank) when
// its glyph is in the font's table, its strips all fall on rows of the line
// and its columns inside it, its column is one of the line's and the pool
// has room for every strip. The strips are ORed into the line's rows as
// draw_strip would; true when placed, false (nothing changed) otherwise.
inline bool place_plain_glyph(RenderRun& run, u8 code) {
    LineState& line = run.line;
    const StyleState& s = run.style;
    const ListedGlyph& g = run.font.glyphs->entry[code];
    const int strips = g.strips;
    const int column = line.column;
    if (strips == 0 || column < 0 || column >= kColumns ||
        line.pool_next + strips > kRecordPoolSize)
        return false;
    // glyph_draw's centring in the cell, and the advance.
    const int w = g.width;
    const i16 x0 = line.dot_x;
    int x = x0;
    i16 step = s.pitch_dots;
    if (s.proportional != 0) {
        step = static_cast<i16>(g.gap != 0 ? w + 5 : w);
    } else {
        const int c = s.pitch_dots == 24 ? 24 : 20;
        if (w < c) {
            x += (c - w) / 2;
        } else if (column != 0) {
            x -= (w - c) / 2;
        }
    }
    const int base = 12 + s.vertical_shift;
    if (x < 0 || x + 32 > kBandColumns || base + g.row_min < 0 || base + g.row_max >= kRows)
        return false;

    const u8* area = run.font.area;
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
    line.nonblank_seen = 1;
    line.column_x[static_cast<std::size_t>(column)] = x0;
    line.dot_x = add16(x0, step);
    line.prev_char = code;
    if (line.dot_x > line.line_extent) line.line_extent = line.dot_x;
    return true;
}

}  // namespace vls
