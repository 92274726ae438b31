// The proportions of a face as printed: heights, widths, side and word space,
// stems, the clearance between lines, the accents and the weight of bold.
#pragma once

#include <array>
#include <string>

#include "cell_glyph.h"

namespace vlsfont {

struct Proportions {
    int cap_height = 0;                 // rows of H [1/216 in]
    int x_height = 0;                   // rows of x
    double x_to_cap = 0;                // x_height / cap_height
    double h_aspect = 0;                // H's ink width / height, in inches
    double widest_capital = 0;          // the same for the widest of A to Z
    char widest = 0;                    // that capital
    int stem = 0;                       // dots across the stem of l at mid x-height
    int side_left = 0, side_right = 0;  // blank columns beside n in its cell
    int side_spread = 0;                // largest left/right difference there over a-z, A-Z
    int letter_space = 0;               // blank columns between n and n in fixed pitch
    int word_space = 0;                 // between n and n with a blank between
    int proportional_letter_space = 0;  // the same in proportional spacing
    int proportional_word_space = 0;
    int line_clearance = 0;      // empty rows between a descender and the next
                                 // line's ascender at 6 lines per inch
    int accent_gap = 0;          // fewest empty rows under an accent (small letters)
    int accents_on_base = 0;     // accented small letters whose body is the base's
    int accents = 0;             // accented small letters with ink
    double dots_per_letter = 0;  // over a-z, A-Z
    double bold_ratio = 0;       // dots of the bold style (a copy two columns on) to regular
    int cpi = 10;
};

// Measured as printed at `cpi` characters per inch (10, 12 or 17): the cell
// is 24, 20 or 14 columns, and at 17 cpi each two columns print as one.
Proportions measure(const std::array<CellGlyph, 256>& glyphs, int cpi = 10);

// One line: "cap height 17 rows (0.079 in), x-height 13 (0.76 of the cap), ...".
std::string describe(const Proportions& p);

}  // namespace vlsfont
