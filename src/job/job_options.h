#pragma once

#include <array>

#include "base/int16.h"
#include "devices/print_options.h"
#include "platform/platform.h"

namespace vls {

// The run options, read from the command line: the printing ones, which the
// layers below read, and the driver's own.
struct JobOptions : PrintOptions {
    u8 io_mode = 0;        // 0 unknown, 1 file control blocks, 2 handles
    u16 input_handle = 0;  // input file handle when io_mode is 2
    // The run ends with a form feed unless the paper stands at the top
    // of a form already (--eject).
    bool eject = false;
    // With literal: the job options' backslash commands, 1-based and
    // NUL-ended, read in front of the first line (none when [1] is 0).
    std::array<u8, 24> literal_start{};
    // Set with --alignment-page: lines of ruler marks in the text are rows of
    // tick marks (job/alignment.h).
    bool alignment_page = false;
};

// No page number told yet (outside the range of page numbers).
inline constexpr int kNoPageTold = -32769;

// The job driver's reading state.
struct JobState {
    u8 input_byte = 0;
    // Input read ahead by handle: input_ahead[input_ahead_at] on are not
    // taken yet, up to input_ahead_end.
    std::array<u8, 512> input_ahead{};
    u16 input_ahead_at = 0;
    u16 input_ahead_end = 0;
    std::array<u8, 252> input_line{};  // 1-based; 249 characters, LF, NUL at most
    i16 input_pos = 1;                 // index of the next character to store
    int exit_status = 0;               // process exit status of the run
    bool ctrl_c = false;               // Ctrl-C ended the input
    bool printer_timed_out = false;    // the time-out message was written
    int page_told = kNoPageTold;       // the page number the listener was told last
    Fcb input_fcb;                     // the input file when io_mode is 1
    // The input file's name when io_mode is 2, NUL-ended.
    std::array<u8, 4096> input_name{};
};

}  // namespace vls
