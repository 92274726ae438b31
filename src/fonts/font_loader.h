// Loading a font file into font_area, and glyph lookup in the loaded font.
#pragma once

#include <cstddef>

#include "base/int16.h"
#include "fonts/font_format.h"
#include "fonts/font_state.h"
#include "platform/platform.h"

namespace vls {

// Loads font FONT<c1><c2> (c2 a blank for one digit) through the platform's
// file services; false when the file is missing or not a font.
bool load_font(FontState& font, FontFiles& files, u8 c1, u8 c2);
// Before the first load the font area holds no font, and the start-up
// panel's text is kept there until load_font overwrites it: copies the n
// bytes of text (at most kFontAreaRoom) to the area's start and returns
// the copy.
const u8* keep_text(FontState& font, const u8* text, std::size_t n);
// The font file's name after "FONT" as the last load_font was asked for it:
// the one or two digits of loaded_font, then blanks up to 7 characters.
// The digit commands drop a leading zero, so these are the digits load_font
// was given.
void loaded_font_name(const FontState& font, char (&field)[8]);
// A new print line begins: a cached font is looked at again when next used.
inline void start_font_line(FontState& font) {
    ++font.line;
}
// Offset of code's GlyphRecord in font_area (modulo 65,536).
inline u16 find_glyph(const FontState& font, u8 code) {
    std::size_t at = kGlyphTableOffset + 2 * static_cast<std::size_t>(glyph_entry_number(code));
    u16 entry = static_cast<u16>(font.area[at] | font.area[at + 1] << 8);
    return static_cast<u16>(entry + glyph_bias(code));
}

// Byte of the loaded font at offset; 0 for an offset outside the font's
// bytes (a table entry or strip leading outside the font reads as an empty
// column, or a width byte meaning 32 columns with no further strip).
inline u8 font_byte(const FontState& font, u32 offset) {
    return offset < kFontFileMax ? font.area[offset] : 0;
}

// The n font bytes from offset on, in place, when all of them lie inside
// the font's bytes; nullptr otherwise (read them with font_byte then).
inline const u8* font_span(const FontState& font, u32 offset, std::size_t n) {
    return offset < kFontFileMax && n <= kFontFileMax - offset ? font.area + offset : nullptr;
}

// The glyph table of the font's bytes.
void decode_glyph_table(const FontState& font, GlyphTable& table);

// font_byte for the n bytes from offset on, into out.
void font_bytes(const FontState& font, u32 offset, u8* out, std::size_t n);

}  // namespace vls
