// The character stream interpreter: the only entries are feed_char and feed_line.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "job/run.h"

namespace vls {

// Interprets c while line_ok is set; clears line_ok on a font failure.
void feed_char(Run& run, u8 c);
// feed_char for text[1], text[2], ... up to the NUL.
void feed_line(Run& run, TextRef text);
// One character; 0, or -1 when a font file was missing or invalid.
i16 interpret_char(Run& run, u8 c);

}  // namespace vls
