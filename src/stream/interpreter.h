// The character stream interpreter: text comes in through feed_char and
// feed_line.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "stream/stream_run.h"

namespace vls {

// Starts an input line: its characters are interpreted until a font
// failure; line_ok tells whether none came.
void begin_line(StreamRun& run);
bool line_ok(const StreamRun& run);
// Interprets c while line_ok holds; a font failure clears it.
void feed_char(StreamRun& run, u8 c);
// feed_char for text[1], text[2], ... up to the NUL.
void feed_line(StreamRun& run, TextRef text);
// feed_line with each widened blank (under justification) taking `extra`
// dots more, and the first `extra_left` of them one dot more again.
void feed_widened_line(StreamRun& run, TextRef text, i16 extra, i16 extra_left);
// From now on the formatter drives the interpreter: a form feed in the text
// is then the formatter's, and blanks that begin a line are its margin.
// Double width goes off, without a printer code.
void start_formatting(StreamRun& run);
// One character; false when a font file was missing or invalid.
bool interpret_char(StreamRun& run, u8 c);

}  // namespace vls
