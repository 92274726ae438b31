// Band rendering: one row of placement records into band_buffer.
#pragma once

#include "base/int16.h"
#include "job/run.h"

namespace vls {

// Renders row r (0-24); 0, or -1 when a font cannot be loaded.
i16 render_row(Run& run, i16 r);
// ORs column byte v, slanted, into band columns p to p+7.
void italic_spread(Run& run, i16 p, u8 v);

}  // namespace vls
