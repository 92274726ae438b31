// Code page 437: the character set the program prints, as Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace vlsfont {

// Unicode of code page 437 code c; 0 for the control codes that have no glyph.
char32_t cp437_unicode(int code);
// The code page 437 code of a Unicode character, if it has one.
std::optional<int> cp437_code(char32_t u);
// Codes the program places as glyphs: 32 to 255, and 3 to 6 and 21 (the card
// suits and the section sign).
bool is_printable(int code);
// Printable codes that print nothing: the blank and the no-break space.
bool is_blank(int code);
// The codes the compiler draws to join across cells and lines: box drawing
// and blocks (B0h to DFh), and the integral halves F4h and F5h.
inline bool is_box_code(int code) {
    return (code >= 0xB0 && code <= 0xDF) || code == 0xF4 || code == 0xF5;
}

}  // namespace vlsfont
