#include "formatter/filling.h"

namespace vls {

// Placeholders until filling lands.
void fill_text_line(Run&, TextRef) {}
void flush_fill(Run&) {}

}  // namespace vls
