// The alignment page: a pattern printed with the run's own options (pitch,
// line spacing, form length, margins, shift) in place of a text, so that a
// user sees where the fields fall on a pre-printed form before printing on
// it. The text holds the column ruler, the line numbers and the corners of
// the printable area; lines made of ruler marks stand for rows of tick
// marks, which the job driver prints as dot graphics (job/alignment.h).
#pragma once

#include <string>

#include "devices/print_options.h"

namespace vls {

// The pattern's text for `cpi` (10, 12, 17) and `lpi` (6, 8) characters and
// lines per inch, on the forms of `paper`.
std::string alignment_page_text(const PaperOptions& paper, int cpi, int lpi);

}  // namespace vls
