// Printer-safe dots. At 240 dots per inch an 8-pin head cannot fire a pin on
// two neighbouring columns, so a printer drops every second dot of a run in a
// pin row, and which dots go depends on where the run starts. A safe glyph
// asks for no two dots one column apart in any dot row, and none three apart,
// so that bold's second copy two columns on keeps that true.
#pragma once

#include "cell_glyph.h"

namespace vlsfont {

// Rewrites each dot row so that the dots of a run (dots less than four
// columns apart) share one parity. The parity kept is the one that keeps more
// run ends in place; a lone dot of the other parity moves one column rather
// than going, so thin joins stay. Half height prints two neighbouring dot rows
// of the triple (rows 12 + 2k and 13 + 2k) as one: such a pair keeps the
// parities of its union, so it is safe merged too. `pair` works on the column
// pairs that pitch 14 merges into one printed column, and leaves one dot per
// kept pair.
void make_printer_safe(CellGlyph& glyph, bool pair = false);

struct AdjacentDots {
    int neighbours = 0;   // dots with a dot in the next column
    int under_bold = 0;   // dots with a dot three columns on (adjacent once bolded)
    int half_height = 0;  // either of those once half height merges two rows
};
AdjacentDots count_adjacent(const CellGlyph& glyph);

}  // namespace vlsfont
