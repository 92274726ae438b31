#pragma once

namespace vls {

// The Linux front end: parses the command line, sets up the platform and runs the job.
int host_main(int argc, char** argv);

}  // namespace vls
