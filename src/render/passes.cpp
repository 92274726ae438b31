#include "render/passes.h"

#include "render/placement.h"

namespace vls {

// Placeholders until the printer passes land.
i16 print_line(Run& run) {
    run.line.column = 0;
    reset_line(run);
    return kOk;
}
i16 render_line(Run&, i16) { return 0; }
i16 feed_paper(Run&, i16 n) { return n; }

}  // namespace vls
