// What the renderer works on: its own line and band records, the font
// layer, the font files and the printer. What it needs of the layers above
// (the style, the font digits, the widening of blanks) comes in as
// arguments of the calls in line_renderer.h.
#pragma once

#include "base/int16.h"
#include "devices/escp_device.h"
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
    FontFiles& files;
    EscpDevice& printer;
    const PrintOptions& options;  // quality, skip_margin, pause_steps
};

}  // namespace vls
