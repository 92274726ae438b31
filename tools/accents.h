// Accented small letters composed from their base letter and the accent,
// so that each is its letter with the accent clearly above it.
#pragma once

#include <array>

#include "base/code_page.h"
#include "cell_glyph.h"

namespace vlsfont {

// The code of the base letter of an accented small letter of `page` that
// carries its accent above (in code page 437 81h to A4h: ü é â ä à å ê ë è ï
// î ì ô ö ò û ù ÿ á í ó ú ñ), or 0 for any other code.
int accent_base(int code, const vls::CodePage& page = vls::kCp437);

// First dot row of the x-height: the top of 'x'.
int x_height_top(const std::array<CellGlyph, 256>& glyphs);

// Every accented small letter rebuilt as its base letter from the x-height
// (the row above it for round tops) down, and the accent of its own glyph
// (the dots above that) placed so that `gap` empty rows at least stand
// between the two; an accent already higher stays. An accent that would
// reach above the main strips (row 12) is pressed into the rows below them
// when two at least are left. Letters whose base or accent has no ink are
// left as they are.
void compose_accents(std::array<CellGlyph, 256>& glyphs, int gap,
                     const vls::CodePage& page = vls::kCp437);

}  // namespace vlsfont
