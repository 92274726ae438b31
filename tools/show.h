// Glyphs as text art: each strip as its 8 dots, and the combined column of
// the print line with the baseline marked.
#pragma once

#include <string>

#include "cell_glyph.h"
#include "fonts/font_builder.h"

namespace vlsfont {

// The record's strips one by one, then the glyph on the print line's rows.
std::string show_glyph(int code, const vls::Glyph& record);
// A text set in proportional spacing, as the print line's rows with ink.
std::string show_line(const std::array<CellGlyph, 256>& glyphs, const std::string& text);

}  // namespace vlsfont
