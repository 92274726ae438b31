// The job driver: start-up panel, command line, reading the input and
// assembling lines, the end of the run, and the single exit.
#pragma once

#include "job/run.h"

namespace vls {

// Runs the whole program; returns the process exit status (0 printed to the
// end, 1 after an "ERROR - " message, 130 when Ctrl-C ended the run).
int run_job(Run& run);

// The single exit: ends the run from any depth (throws JobTerminated).
[[noreturn]] void terminate_job(Run& run);

}  // namespace vls
