// The font file format: identification text, glyph table order and bias,
// and the XOR-chain scrambling. Shared by the loader and the font tools.
#pragma once

#include <array>
#include <cstddef>

#include "base/int16.h"

namespace vls {

inline constexpr std::size_t kFontIdLength = 30;
inline constexpr std::size_t kGlyphTableOffset = 37;
inline constexpr std::size_t kGlyphRecordsOffset = 549;
inline constexpr std::size_t kScrambleStart = 37;

// The identification text every font file begins with (byte 1 is not compared).
inline constexpr std::array<u8, kFontIdLength> kFontId = {
    'V', 'e', 'l', 'l', 'o', 's', 'e', 't', ' ', 'f', 'o', 'n', 't', ' ', '2',
    '4', '0', 'x', '2', '1', '6', ' ', 'd', 'p', 'i', ' ', 'v', '1', '.', '0'};

// Number of the glyph_table entry for a character code: 2c+1 below 128,
// 2(255-c) from 128 on.
constexpr int glyph_entry_number(u8 code) {
    return code <= 127 ? 2 * code + 1 : 2 * (255 - code);
}
// Bias added to a table entry to give the glyph's offset (modulo 65,536).
constexpr int glyph_bias(u8 code) {
    return code <= 127 ? 25 * (code - 127) : 25 * (code - 128);
}
// The table entry that makes code's glyph start at offset.
constexpr u16 glyph_entry_for_offset(u8 code, u16 offset) {
    return static_cast<u16>(offset - glyph_bias(code));
}

// Undoes the scrambling of bytes [37, size) in place, from the end forwards:
// plain[i] = stored[i] ^ stored[i-1].
void unscramble(u8* area, std::size_t size);
// Scrambles bytes [37, size) in place, from the front: stored[i] = plain[i] ^ stored[i-1].
void scramble(u8* area, std::size_t size);

}  // namespace vls
