// Formatter activation and line dispatch.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"

namespace vls {

// Processes one input line; false after a font failure in it.
bool dispatch_line(FormatterRun& run, TextRef line);
// Gives FormatterState its start values (at ".EN").
void reset_formatter(FormatterRun& run);

}  // namespace vls
