// What the formatter sees of a run: its own state, the character attributes
// it saves and restores, the stream interpreter below it that prints its
// lines, and the console and printer for its messages and page stops.
#pragma once

#include "base/int16.h"
#include "devices/devices.h"
#include "devices/print_options.h"
#include "formatter/formatter_state.h"
#include "platform/platform.h"
#include "render/style_state.h"
#include "stream/stream_run.h"

namespace vls {

struct FormatterRun {
    FormatterState& formatter;
    const StyleState& style;      // read: the stream interpreter sets it
    const PrintOptions& options;  // graphics or direct mode
    StreamRun& interpreter;
    Console& console;  // messages and page stops
    EscpDevice& printer;
};

}  // namespace vls
