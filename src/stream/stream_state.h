#pragma once

#include <array>

#include "base/int16.h"
#include "render/style_state.h"

namespace vls {

// The interpreter's own state between characters.
struct StreamState {
    std::array<u8, 2> font_digits{};  // typed digits of the selected font; second may be a blank
    bool line_ok = false;       // go-ahead for the current input line; off after a font failure
    bool formatted = false;     // the formatter drives the interpreter (".EN" was read)
    bool line_wrapped = false;  // the line was printed full: its own LF prints nothing more
    bool pending_backslash = false;     // a backslash was read: the next character is its command
    bool raw_mode = false;              // between \[ and \]: bytes go to the printer untouched
    bool font_digit_pending = false;    // a font digit was read: a second one may follow
    bool attributes_suspended = false;  // direct mode: underline and double width off for the
                                        // blanks that begin a line
};

}  // namespace vls
