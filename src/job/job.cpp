#include "job/job.h"

#include "devices/devices.h"
#include "fonts/font_loader.h"
#include "formatter/dispatch.h"
#include "formatter/pages.h"
#include "render/placement.h"

namespace vls {

void terminate_job(Run& run) {
    run.platform.exit_program(0);
    throw JobTerminated{};
}

// Placeholder until the job driver lands: reads nothing.
int run_job(Run& run) {
    try {
        terminate_job(run);
    } catch (const JobTerminated&) {
    }
    return run.job.exit_status;
}

}  // namespace vls
