// The printing options of a run: set from the command line by the job
// driver, read by the layers below it (the quality also by a backslash
// command).
#pragma once

#include "base/int16.h"

namespace vls {

struct PrintOptions {
    u8 quality = 2;        // 1 fast (/F), 2 quality (/Q), 3 letter (/L)
    u8 graphics_mode = 1;  // 1 dot graphics from fonts, 0 direct mode (/D)
    u8 skip_margin = 0;    // 1 with /O: printer blanks replace blank margin columns
    u16 printer_port = 0;  // 0, 1, 2 for LPT1, LPT2, LPT3
    // 1: the short idle wait before each single paper step of a pass. The
    // host clears it when nothing waits on the steps (a file or pipe, or a
    // run in batch).
    u8 pause_steps = 1;
    // 1 with --literal: a backslash prints as itself and ".EN" is text, so
    // no backslash or dot command is read from the text.
    u8 literal = 0;
};

}  // namespace vls
