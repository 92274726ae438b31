// Filling and justification.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "job/run.h"

namespace vls {

void fill_text_line(Run& run, TextRef line);
void flush_fill(Run& run);

}  // namespace vls
