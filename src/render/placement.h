// Glyph placement: strips of each character's glyph on the rows of the line.
#pragma once

#include "base/int16.h"
#include "render/render_run.h"
#include "render/style_state.h"

namespace vls {

// Places character code in style s at dot_x in column `column` and advances
// dot_x.
void place_glyph(RenderRun& run, const StyleState& s, i16 code);
// Places the strips of code's glyph at vertical shift [1/216 in]; returns its width.
i16 place_strips(RenderRun& run, const StyleState& s, i16 code, i16 shift);
// Empties the line.
void reset_line(RenderRun& run);

}  // namespace vls
