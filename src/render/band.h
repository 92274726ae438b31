// Band rendering: one row of placement records into band_buffer.
#pragma once

#include "base/int16.h"
#include "render/render_run.h"

namespace vls {

// Renders row r (0-24); 0, or -1 when a font cannot be loaded.
i16 render_row(RenderRun& run, i16 r);
// ORs column byte v, slanted, into band columns p to p+7 (bit 0 at p, bit 7
// at p+7); columns outside the band are dropped.
void italic_spread(RenderRun& run, i16 p, u8 v);
void italic_spread_into(BandState& band, int p, u8 v);

}  // namespace vls
