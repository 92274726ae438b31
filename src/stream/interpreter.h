// The character stream interpreter: the only entries are feed_char and feed_line.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "stream/stream_run.h"

namespace vls {

// Interprets c while line_ok is set; clears line_ok on a font failure.
void feed_char(StreamRun& run, u8 c);
// feed_char for text[1], text[2], ... up to the NUL.
void feed_line(StreamRun& run, TextRef text);
// feed_line with each widened blank (under justification) taking `extra`
// dots more, and the first `extra_left` of them one dot more again.
void feed_widened_line(StreamRun& run, TextRef text, i16 extra, i16 extra_left);
// One character; 0, or -1 when a font file was missing or invalid.
i16 interpret_char(StreamRun& run, u8 c);

}  // namespace vls
