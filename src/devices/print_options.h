// The printing options of a run: set from the command line by the job
// driver, read by the layers below it (the quality also by a backslash
// command).
#pragma once

#include <cstdint>

#include "base/int16.h"
#include "base/paper_units.h"

namespace vls {

// The paper: the form length, margins, shift and forms to print. All zero
// and empty: the paper is not followed, and the stream is the program's own.
struct PaperOptions {
    PaperLength form_length{};  // 0: not given (forms are then 11 in)
    bool margins = false;       // --margins given
    std::int64_t top = 0;       // [1/216 in] kept blank at the top of every form
    std::int64_t bottom = 0;    // [1/216 in] kept blank at its bottom
    std::int64_t shift_x = 0;   // [1/240 in] everything further right
    std::int64_t shift_y = 0;   // [1/216 in] everything further down on every form
    PageList pages;             // the forms that reach the printer; empty: all

    bool given() const {
        return form_length.fine != 0 || margins || shift_x != 0 || shift_y != 0 || !pages.empty();
    }
};

struct PrintOptions {
    u8 quality = 2;             // 1 fast (/F), 2 quality (/Q), 3 letter (/L)
    bool graphics_mode = true;  // dot graphics from fonts; false: direct mode (/D)
    bool skip_margin = false;   // with /O: printer blanks replace blank margin columns
    u16 printer_port = 0;       // 0, 1, 2 for LPT1, LPT2, LPT3
    // The short idle wait before each single paper step of a pass. The
    // host clears it when nothing waits on the steps (a file or pipe, or a
    // run in batch).
    bool pause_steps = true;
    // Set with --literal: a backslash prints as itself and ".EN" is text, so
    // no backslash or dot command is read from the text.
    bool literal = false;
    PaperOptions paper;
};

}  // namespace vls
