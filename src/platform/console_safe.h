// What the console shows for a byte when it is a terminal: the glyph that a
// PC screen showed for it (code page 437), in UTF-8, so that no byte from a
// printed file can act on the terminal (ESC shows as a left arrow). CR, LF,
// BS, TAB and BEL keep their effect, and printable ASCII stays as it is.
#pragma once

#include <array>
#include <cstddef>

#include "base/int16.h"

namespace vls {

struct ConsoleBytes {
    std::array<u8, 4> bytes{};
    std::size_t size = 0;
};

// The bytes that show c on a terminal.
ConsoleBytes console_safe_bytes(u8 c);

}  // namespace vls
