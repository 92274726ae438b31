// Loading a font file into font_area, and glyph lookup in the loaded font.
#pragma once

#include "base/int16.h"
#include "job/run.h"

namespace vls {

// Loads font FONT<c1><c2> (c2 a blank for one digit); 0 loaded, -1 failed.
i16 load_font(Run& run, u8 c1, u8 c2);
// Offset of code's GlyphRecord in font_area (modulo 65,536).
u16 find_glyph(const Run& run, u8 code);
// Byte of the loaded font at offset; 0 for an offset outside the font's bytes.
u8 font_byte(const Run& run, u32 offset);

}  // namespace vls
