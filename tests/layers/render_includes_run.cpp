// Built only by the layers.render_cannot_include_job test, with the include
// roots of the render layer: the job driver's Run lies above render, so its
// header is not found and this file must fail to build.
#include "job/run.h"
#include "render/placement.h"
