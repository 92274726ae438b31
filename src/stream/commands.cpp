#include "stream/commands.h"

namespace vls {

// Placeholder until the command table lands.
void do_backslash_command(Run&, u8) {}

}  // namespace vls
