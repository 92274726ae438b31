// The character attributes: set by the stream interpreter and the
// formatter, read by glyph placement and the passes.
#pragma once

#include "base/int16.h"

namespace vls {

// The character attributes.
struct StyleState {
    bool bold = false;
    bool underline = false;
    bool double_width = false;
    bool italic = false;
    bool half_height = false;
    u8 selected_font = 1;  // 0 to 31
    bool proportional = false;
    i16 pitch_dots = 24;     // advance without proportional spacing [1/240 in]: 24, 20, 14
    i16 vertical_shift = 0;  // 0, 10 (subscript) or -12 (superscript) [1/216 in]
    i16 line_advance = 36;   // paper advance per print line [1/216 in]: 36 or 27
};

}  // namespace vls
