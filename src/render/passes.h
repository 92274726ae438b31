// Printer passes and paper feed.
#pragma once

#include "base/int16.h"
#include "render/render_run.h"

namespace vls {

// render_line's result when a font fails. The result stays a 16-bit number,
// the paper advance, with -1 (no advance is negative) marking the failure.
inline constexpr i16 kLineFailed = -1;

// Sends the passes of the line; the paper advance sent [1/216 in], or
// kLineFailed when a font cannot be loaded. Each feed sets the line spacing
// back to line_advance.
i16 render_line(RenderRun& run, i16 debt, i16 line_advance);
// Advances the paper by n/216 inch, then sets the line spacing back to
// line_advance; returns n.
i16 feed_paper(RenderRun& run, i16 n, i16 line_advance);

}  // namespace vls
