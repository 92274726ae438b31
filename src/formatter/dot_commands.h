// Dot commands: a line that begins with a dot while the formatter is active.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

struct Argument {
    i16 value = 0;
    i16 sign = 0;  // first non-blank character of the argument (LF when none)
};

// Executes the command of a dot line, or reports it as invalid.
void do_dot_command(FormatterRun& run, TextRef line);
// Reads (value, sign) from start on; digits beyond 16 bits wrap.
Argument parse_argument(TextRef line, i16 start);
// The argument rule of every numeric setting: none gives the default, "+" and
// "-" are relative to current, anything else is absolute; then the upper and
// after it the lower bound, so the lower bound wins when they cross.
i16 apply_argument(i16 current, Argument arg, i16 default_value, i16 min, i16 max);

// Passes the backslash command found from start on to the interpreter
// (".!" lines and the commands in header and footer texts).
void run_backslash_command(FormatterRun& run, TextRef text, i16 start);

}  // namespace vls
