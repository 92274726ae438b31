// Where a run's bytes go, checked before anything is written: no output
// may replace the input file or another output of the same run. And what
// is said after the run about the input and the outputs.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix_platform.h"

namespace vls {

// The outputs of a run and the input they are checked against.
struct RunFiles {
    std::string input;  // the input file's word ("-": standard input)
    int in_fd = 0, out_fd = 1;
    int port = 0;           // the port printed to (-1: none)
    std::string port_dest;  // its destination ("-": standard output)
    std::optional<std::string> preview;
};

// Empty when the outputs are safe to write; else why not, for example
// "lpt1 destination v.txt is the input file". Devices (a terminal,
// /dev/null, a printer) never count as the same file.
std::string check_destinations(const RunFiles& files);

// Whether a port's destination `dest` ("-": the descriptor `out_fd`) is a
// printer: a character device other than /dev/null.
bool is_printer_device(const std::string& dest, int out_fd);

// Whether `dest` is the destination a port has when nothing names one.
bool is_default_destination(int port, const std::string& dest);

// After the run: one line on standard error for each failure the system
// gave a reason for (the input file, the port), and, while standard error
// is a terminal, where the printer output went when it went to the
// default file. Returns the exit status: 1 for a failed read of the input
// in a run that would otherwise have succeeded.
int report_run(const PosixPlatform& platform, const RunFiles& files, int status, int err_fd);

}  // namespace vls
