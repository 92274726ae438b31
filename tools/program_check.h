// Loading a font file the way the program does, through its own loader.
#pragma once

#include <vector>

#include "base/int16.h"

namespace vlsfont {

// True when the program's load_font accepts the bytes as font file FONT1.
bool program_loads(const std::vector<vls::u8>& bytes);

}  // namespace vlsfont
