#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/int16.h"

namespace vls {

inline constexpr std::size_t kFontFileMax = 14037;  // largest font file [bytes]
// Reading in whole 128-byte records can fill up to the next multiple of 128.
inline constexpr std::size_t kFontAreaRoom = 14080;

// Decoded fonts kept for reuse while their file is unchanged.
inline constexpr std::size_t kFontCacheSlots = 8;

// Strips a glyph may have and still be listed in a GlyphTable.
inline constexpr int kTableStrips = 8;

// One strip of a listed glyph: where its columns lie in the font and the
// row it goes to, counted from the glyph's base row.
struct ListedStrip {
    u16 columns = 0;  // offset of the first column byte in the font
    i16 row = 0;      // row offset: the header's 4 bits, negative with bit 4
};

// A glyph as read from its record: the width byte's fields and, for glyphs
// of 1 to kTableStrips strips whose 32 bytes from every strip's columns on
// lie inside the font, the strips. strips is 0 for any other glyph, which
// is then read from the font's bytes.
struct ListedGlyph {
    u8 width = 32;                         // columns, 1 to 32
    bool gap = false;                      // bit 5 of the width byte
    u8 strips = 0;                         // number of strips listed
    std::int8_t row_min = 0, row_max = 0;  // extremes of the strips' row offsets
    u32 rows = 0;                          // the strips' rows, one bit each: bit 0 is row_min
    std::array<ListedStrip, kTableStrips> strip{};
};

// The glyphs of a decoded font, by character code.
struct GlyphTable {
    std::array<ListedGlyph, 256> entry{};
};

struct CachedFont {
    bool used = false;        // false for an empty slot
    u8 c1 = 0, c2 = 0;        // the digits the font was loaded with
    std::uint64_t stamp = 0;  // the platform's identity of the file when it was read
    bool loaded = false;      // what load_font gave for that file
    u32 last_use = 0;         // FontState::uses at the last load that took this slot
    u32 checked_line = 0;     // FontState::line when the file was last seen unchanged
    std::array<u8, kFontFileMax> area{};
    GlyphTable glyphs{};  // decoded from area
};

// The font in memory: the font file's bytes from offset 0 on.
struct FontState {
    FontState() = default;
    FontState(const FontState&) = delete;  // `area` points into the object
    FontState& operator=(const FontState&) = delete;

    std::array<u8, kFontAreaRoom> font_area{};
    u8 loaded_font = 0;  // number given to the last load_font call
    // The loaded font's bytes: font_area, or a cached copy of the same file
    // when the platform could tell that the file is unchanged.
    const u8* area = font_area.data();
    // The glyph table of `area` once it holds a decoded font file; none
    // while it holds anything else.
    const GlyphTable* glyphs = nullptr;
    GlyphTable area_glyphs{};  // the table of font_area
    std::array<CachedFont, kFontCacheSlots> cache{};
    u32 uses = 0;
    // Counts the print lines: a cached font's file is looked at once a line,
    // and further loads of it in the same line take the decoded copy at once.
    u32 line = 1;
};

}  // namespace vls
