#pragma once

#include <array>

#include "base/int16.h"
#include "render/style_state.h"

namespace vls {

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
