#pragma once

#include <array>

#include "base/int16.h"

namespace vls {

// The character attributes.
struct StyleState {
    u8 bold = 0;
    u8 underline = 0;
    u8 double_width = 0;
    u8 italic = 0;
    u8 half_height = 0;
    u8 selected_font = 1;  // 0 to 31
    u8 proportional = 0;
    i16 pitch_dots = 24;     // advance without proportional spacing [1/240 in]: 24, 20, 14
    i16 vertical_shift = 0;  // 0, 10 (subscript) or -12 (superscript) [1/216 in]
    i16 line_advance = 36;   // paper advance per print line [1/216 in]: 36 or 27
};

// The interpreter's own state between characters.
struct StreamState {
    std::array<u8, 2> font_digits{};  // typed digits of the selected font; second may be a blank
    u8 line_wrapped = 0;
    u8 pending_backslash = 0;
    u8 raw_mode = 0;
    u8 font_digit_pending = 0;
    u8 attributes_suspended = 0;
};

}  // namespace vls
