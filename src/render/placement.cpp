#include "render/placement.h"

namespace vls {

// Placeholders until glyph placement lands.
void place_glyph(Run& run, i16) { run.line.dot_x = add16(run.line.dot_x, run.style.pitch_dots); }
i16 place_strips(Run&, i16, i16) { return 0; }
void reset_line(Run& run) {
    run.line.row_lists.fill(kNoRecord);
    run.line.pool_next = 0;
    run.line.nonblank_seen = 0;
    run.line.line_extent = 0;
    run.line.dot_x = 0;
}

}  // namespace vls
