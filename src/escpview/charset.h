// The printer's built-in character set: code page 437 on the 1/240 x 1/216
// inch dot grid, one 24 x 24 cell per code at 10 characters per inch.
#pragma once

#include <array>
#include <cstdint>

namespace vls::escpview {

inline constexpr int kGlyphCols = 24;      // [1/240 in] at 10 cpi
inline constexpr int kGlyphRows = 24;      // [1/216 in]
inline constexpr int kGlyphBaseline = 18;  // rows above the baseline

struct CharGlyph {
    std::array<std::uint32_t, kGlyphRows> rows;  // bit 23 is the left column
    std::int8_t prop_shift;                      // columns dropped at the left in proportional mode
    std::int8_t prop_width;                      // proportional advance [1/240 in]
};

extern const std::array<CharGlyph, 256> kCharset;

// Glyphs of the international sets that code page 437 lacks: the currency
// sign, the diaeresis, and O and o with a stroke.
inline constexpr int kNationalExtras = 4;
extern const std::array<CharGlyph, kNationalExtras> kNationalGlyphs;

inline bool glyph_dot(const CharGlyph& g, int col, int row) {
    return col >= 0 && col < kGlyphCols && row >= 0 && row < kGlyphRows &&
           (g.rows[row] >> (kGlyphCols - 1 - col) & 1u);
}

}  // namespace vls::escpview
