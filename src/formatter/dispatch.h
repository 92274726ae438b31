// Formatter activation and line dispatch.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "job/run.h"

namespace vls {

// Processes one input line; 0, or -1 when line_ok was cleared (font failure).
i16 dispatch_line(Run& run, TextRef line);
// Gives FormatterState its start values (at ".EN").
void reset_formatter(Run& run);
// Passes the backslash command found from start on to the interpreter.
void run_backslash_command(Run& run, TextRef text, i16 start);

}  // namespace vls
