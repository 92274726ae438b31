// Printer passes and paper feed.
#pragma once

#include "base/int16.h"
#include "render/render_run.h"

namespace vls {

// Prints the current line; 0, or -1 on a font failure.
i16 print_line(RenderRun& run);
// Sends the passes of the line; the paper advance sent [1/216 in], or -1.
i16 render_line(RenderRun& run, i16 debt);
// Advances the paper by n/216 inch; returns n.
i16 feed_paper(RenderRun& run, i16 n);

}  // namespace vls
