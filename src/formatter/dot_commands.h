#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "job/run.h"

namespace vls {

struct Argument {
    i16 value = 0;
    i16 sign = 0;  // first non-blank character of the argument (LF when none)
};

void do_dot_command(Run& run, TextRef line);
Argument parse_argument(TextRef line, i16 start);
i16 apply_argument(i16 current, Argument arg, i16 default_value, i16 min, i16 max);

}  // namespace vls
