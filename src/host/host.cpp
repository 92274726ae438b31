#include "host/host.h"

namespace vls {

// Placeholder until the front end lands.
int host_main(int, char**) { return 0; }

}  // namespace vls
