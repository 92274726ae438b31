// The table of backslash commands.
#pragma once

#include "base/int16.h"
#include "job/run.h"

namespace vls {

// Carries out the command named by command character c.
void do_backslash_command(Run& run, u8 c);

}  // namespace vls
