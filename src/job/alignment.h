// The tick rows of the alignment page (host/alignment_page.h): a line of the
// text that is only ruler marks is printed as a row of ticks, every 1/10
// inch from the top and every 5 mm from the bottom of the head's eight
// pins, longer at every inch and centimetre.
#pragma once

#include "job/run.h"

namespace vls {

// The byte of a ruler mark. A line of one mark is a row of ticks placed as
// a line; of two, a row at the head's first position, the top of form.
inline constexpr u8 kRulerMark = 0x7F;

// True when the input line (1-based, LF-ended) is a line of ruler marks:
// its row of ticks is then printed, and the line is left empty (its LF
// alone, input_pos 2), or, after the top of form's row, taken away
// (input_pos 1).
bool print_ruler_line(Run& run);

}  // namespace vls
