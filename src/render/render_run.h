// What the renderer sees of a run: its own line and band records, the font
// layer, the printer channel, and the few values of the layers above that it
// reads, each passed in by reference.
#pragma once

#include <array>

#include "base/int16.h"
#include "devices/devices.h"
#include "devices/print_options.h"
#include "fonts/font_state.h"
#include "platform/platform.h"
#include "render/line_state.h"
#include "render/style_state.h"

namespace vls {

struct RenderRun {
    LineState& line;
    BandState& band;
    FontState& font;
    Platform& files;  // font files
    EscpDevice& printer;
    const StyleState& style;
    const PrintOptions& options;  // quality and skip_margin
    // The digits of the selected font's file: print_line loads it again when
    // a row of another font was rendered.
    const std::array<u8, 2>& font_digits;
    // Set while the formatter drives the interpreter: blanks before the first
    // character of a line are then neither underlined nor widened.
    const u8& formatter_active;
    // Set under justification: blanks then take the widening of the line.
    const u8& justify;
};

}  // namespace vls
