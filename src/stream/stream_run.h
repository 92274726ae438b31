// What the stream interpreter sees of a run: its own state and the
// character attributes it sets, the renderer below it (and the line and band
// records it steps), the printer channel, and what the formatter above sets.
#pragma once

#include "base/int16.h"
#include "devices/devices.h"
#include "devices/print_options.h"
#include "fonts/font_state.h"
#include "platform/platform.h"
#include "render/render_run.h"
#include "stream/stream_state.h"

namespace vls {

struct StreamRun {
    StreamState& stream;
    StyleState& style;
    PrintOptions& options;  // a backslash command sets the quality
    RenderRun& render;
    LineState& line;  // the column counted, the line's extent
    BandState& band;  // the paper feed still owed
    FontState& font;
    Platform& platform;  // font files and the console
    EscpDevice& printer;
    // Set while the formatter drives the interpreter: a form feed is then
    // the formatter's, not the text's.
    const u8& formatter_active;
    i16& line_ok;  // per-line go-ahead, cleared on a font failure
};

}  // namespace vls
