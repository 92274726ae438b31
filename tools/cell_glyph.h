// A glyph as a bitmap on the dot grid of one print line, and its cutting into
// the 8-dot strips of a glyph record.
//
// Dot rows are counted in 1/216 inch from the top dot of row 0 of the print
// line. A strip on row r holds the dots r, r+3, ..., r+21; strips on rows 0 to
// 24 reach dot rows 0 to 45. Text faces share one baseline: rows 12 to 29 lie
// above it, 30 to 35 below (the three strips on rows 12, 13 and 14 together).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_builder.h"

namespace vlsfont {

inline constexpr int kLineDots = 46;  // dot rows 0 to 45
inline constexpr int kBaseline = 30;  // first dot row below the baseline
inline constexpr int kMainRow = 12;   // row of strip 0 at row offset 0
inline constexpr int kMaxWidth = 32;  // widest glyph [1/240 in]
inline constexpr int kMaxStrips = 8;  // rendering takes three bits of the strip number

struct CellGlyph {
    int width = 1;     // dot columns, 1 to 32; the advance in proportional spacing
    bool gap = false;  // proportional spacing adds a 5-dot gap
    std::array<std::uint32_t, kLineDots> rows{};  // bit x: the dot in column x

    bool dot(int x, int y) const {
        return x >= 0 && x < kMaxWidth && y >= 0 && y < kLineDots && (rows[y] >> x & 1);
    }
    void set(int x, int y) {
        if (x >= 0 && x < kMaxWidth && y >= 0 && y < kLineDots) rows[y] |= 1u << x;
    }
    bool has_ink() const;
    // Top and bottom dot rows with ink; top > bottom when there is none.
    int top() const;
    int bottom() const;
    bool operator==(const CellGlyph&) const = default;
};

// Cuts the glyph into strips. Strips 0 to 2 are always rows 12, 13 and 14 (the
// triple that half height works on); ink above or below them gets one more
// strip per dot row class (row mod 3) on the fixed rows 0 to 2 or 24, 22, 23.
// A glyph that would need more than 8 strips that way takes rows 0 to 2 and
// 24, 22, 23. The layout depends on the dots alone, so cutting the glyph read
// back from a record gives the same record.
//
// A joining glyph (box drawing and blocks) whose dots all lie in row class 0
// takes only strips of that class, on the fewest of rows 0, 12 and 24: its
// strokes span the line pitch at the pins' own spacing, and two strips cost
// half of the triple and one more.
vls::Glyph to_record(const CellGlyph& glyph, bool joining = false);

// Moves the ink above and below the main strips (rows 12 to 35: accents on
// capitals, cedillas and ogoneks) onto the rows of one row class, the pins'
// own spacing, so that it takes one strip on each side instead of three.
void pin_pitch_outside(CellGlyph& glyph);

// The glyph a record prints at no vertical shift. Dots of strips outside the
// print line are counted in `lost` when it is given.
CellGlyph from_record(const vls::Glyph& record, int* lost = nullptr);

}  // namespace vlsfont
