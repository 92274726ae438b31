#include "render/band.h"

namespace vls {

// Placeholders until band rendering lands.
i16 render_row(Run&, i16) { return kOk; }
void italic_spread(Run&, i16, u8) {}

}  // namespace vls
