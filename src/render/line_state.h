#pragma once

#include <array>

#include "base/int16.h"
#include "render/glyph_observer.h"

namespace vls {

inline constexpr i16 kNoRecord = -1;
inline constexpr int kRecordPoolSize = 842;
inline constexpr int kRows = 25;
inline constexpr int kColumns = 132;
inline constexpr int kBandColumns = 1920;

// Style bits of a placement record.
inline constexpr u8 kStyleBold = 0x80;
inline constexpr u8 kStyleDoubleWidth = 0x40;
inline constexpr u8 kStyleItalic = 0x20;
inline constexpr u8 kStyleProportional = 0x10;
inline constexpr u8 kStylePitch24 = 0x08;
inline constexpr u8 kStylePitch14 = 0x04;
inline constexpr u8 kStyleHalfHeight = 0x02;
inline constexpr u8 kStyleFontHigh = 0x01;

// One glyph strip placed on the current line.
struct PlacementRecord {
    u8 code = 0;           // character code ('_' for an underline strip)
    u8 style = 0;          // style bits above
    u8 font_strip = 0;     // bits 0-3 font (less 16 with kStyleFontHigh), 4-7 strip number
    u8 column = 0;         // character column at placement
    i16 next = kNoRecord;  // next record of the same row list
};

// The current print line.
struct LineState {
    std::array<PlacementRecord, kRecordPoolSize> record_pool{};
    i16 pool_next = 0;                     // index of the next free record
    std::array<i16, kRows> row_lists{};    // list heads, kNoRecord when empty
    i16 dot_x = 0;                         // current position [1/240 in]
    i16 column = 0;                        // character column, 0 to 131
    std::array<i16, kColumns> column_x{};  // dot_x of each column [1/240 in]
    i16 line_extent = 0;                   // largest dot_x reached [1/240 in]
    bool nonblank_seen = false;            // a character other than a blank was placed on the line
    bool last_glyph_gap = false;           // the glyph placed last has the proportional 5-dot gap
    i16 prev_char = 0;                     // code of the previous place_glyph call
    i16 space_extra = 0;                   // extra dots per widened blank [1/240 in]
    i16 space_extra_left = 0;              // widened blanks that still get one dot more
    // Set once the formatter lays out the lines: blanks before a line's
    // first character are then its margin, neither underlined nor widened.
    bool formatted = false;
    // Told where each character went (a preview's text layer); none when
    // nobody asks.
    GlyphObserver* glyph_observer = nullptr;
    // The rows drawn as the strips are placed, from the font loaded at the
    // time, which is the font a record would name while `drawn` holds; such
    // strips take a place in the pool but make no record. A strip placed
    // under another font than its record's (a two-digit number above 31)
    // clears `drawn`: it and the rest of the line's strips are recorded,
    // and band rendering ORs them onto the drawn rows.
    bool drawn = true;
    std::array<std::array<u8, kBandColumns>, kRows> line_bitmap{};
    std::array<int, kRows> row_end{};  // each row's band_end before its limit
    u32 dirty_rows = 0;                // rows of line_bitmap that hold ink, one bit each

    LineState() { row_lists.fill(kNoRecord); }
};

// Band rendering and printer passes.
struct BandState {
    // One row of dot columns; room beyond column 1919 is left to the renderer's
    // clipping rule (only columns 0-1919 are ever sent).
    std::array<u8, kBandColumns> band_buffer{};
    i16 band_end = 0;                 // last column of the row to send
    std::array<u8, 32> strip_work{};  // transformed columns of one strip
    i16 vertical_debt = -15;          // head relative to row 12 of the next line [1/216 in]
};

}  // namespace vls
