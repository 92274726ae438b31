// What the stream interpreter works on: its own state and the character
// attributes it sets, the line renderer below it, the printer for direct
// mode, and the console and print options.
#pragma once

#include "base/int16.h"
#include "devices/escp_device.h"
#include "devices/print_options.h"
#include "platform/platform.h"
#include "render/render_run.h"
#include "render/style_state.h"
#include "stream/stream_state.h"

namespace vls {

struct StreamRun {
    StreamState& stream;
    StyleState& style;      // the attributes characters are placed in
    PrintOptions& options;  // a backslash command sets the quality
    RenderRun& render;
    Console& console;
    EscpDevice& printer;
};

}  // namespace vls
