#include "formatter/dot_commands.h"

namespace vls {

// Placeholders until the dot commands land.
void do_dot_command(Run&, TextRef) {}
Argument parse_argument(TextRef, i16) { return {}; }
i16 apply_argument(i16 current, Argument, i16, i16, i16) { return current; }

}  // namespace vls
