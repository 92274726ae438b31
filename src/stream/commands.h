// The table of backslash commands.
#pragma once

#include "base/int16.h"
#include "stream/stream_run.h"

namespace vls {

// Carries out the command named by command character c.
void do_backslash_command(StreamRun& run, u8 c);

}  // namespace vls
