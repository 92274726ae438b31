// Formatter activation and line dispatch.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

// Processes one input line; 0, or -1 after a font failure in it.
i16 dispatch_line(FormatterRun& run, TextRef line);
// Gives FormatterState its start values (at ".EN").
void reset_formatter(FormatterRun& run);

}  // namespace vls
