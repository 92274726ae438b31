// The box-drawing, shade and block glyphs (B0h to DFh) and the integral
// halves (F4h, F5h), drawn to join across
// cells and lines: lines run to the cell edges, and vertical strokes cover the
// whole 1/6-inch line pitch (dot rows 12 to 45 of one row class, continuing at
// row 12 of the next line, 36 rows further down).
#pragma once

#include "base/code_page.h"
#include "cell_glyph.h"

namespace vlsfont {

// The codes the compiler draws to join across cells and lines: box drawing
// and blocks (B0h to DFh), and the integral halves F4h and F5h.
constexpr bool is_joining_code(int code) {
    return (code >= 0xB0 && code <= 0xDF) || code == 0xF4 || code == 0xF5;
}

// The code page 437 code of the joining glyph that code c of `page` holds
// (the same character), or 0: box drawing joins alike in every code page.
int joining_437_code(const vls::CodePage& page, int c);
constexpr bool is_joining_code(const vls::CodePage& page, int c) {
    return c >= 0 && c <= 255 && page.unicode[static_cast<std::size_t>(c)] != 0 &&
           vls::cp437_glyph_code(page.unicode[static_cast<std::size_t>(c)]).has_value() &&
           is_joining_code(*vls::cp437_glyph_code(page.unicode[static_cast<std::size_t>(c)]));
}

// The glyph of box code (B0h to DFh, F4h, F5h) for a cell `width` columns wide.
CellGlyph box_glyph(int code, int width);

}  // namespace vlsfont
