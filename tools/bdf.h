// BDF, the bitmap font exchange format, for drawing glyphs in a bitmap font
// editor. One BDF pixel is one dot; the baseline is the font's common one
// (30 dot rows of ascent, 16 of descent), codes are code page 437, and the
// gap flags travel in the font property VLS_GAP.
#pragma once

#include <array>
#include <string>

#include "cell_glyph.h"

namespace vlsfont {

std::string write_bdf(const std::array<CellGlyph, 256>& glyphs, const std::string& name);

// Reads a BDF. Glyphs with code page 437 encodings (or ISO10646 ones, mapped
// to code page 437) are taken, and positioned by their bounding box on the
// common baseline; codes the file lacks print as its '?' (control codes and
// blanks as an empty 16-column blank). False with `error` set on a malformed
// file.
bool read_bdf(const std::string& text, std::array<CellGlyph, 256>& glyphs, std::string* error);

}  // namespace vlsfont
