// The job driver: start-up panel, command line, reading the input and
// assembling lines, the end of the run, and the single exit.
#pragma once

#include "job/run.h"

namespace vls {

// Runs the whole program; returns the process exit status (0 printed to the
// end, 1 after an "ERROR - " message, 130 when Ctrl-C ended the run).
int run_job(Run& run);

// Takes byte b of the input (translated): CR and NUL are dropped, a line is
// handed to the formatter at its LF or at its 249th character. false for the
// end-of-file byte 1Ah, which ends the input.
bool store_input_byte(Run& run, u8 b);
// Hands the characters after the last line end to the formatter as a line.
void finish_last_line(Run& run);

// The printer port that the printer parameter (the second parameter field)
// names: 0 when there is none, 0-2 for LPT1-LPT3, -1 for any other word.
int printer_port_of(const FileNameField& second);

// The single exit: ends the run from any depth (throws JobTerminated).
[[noreturn]] void terminate_job(Run& run);

}  // namespace vls
