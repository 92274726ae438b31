#pragma once

#include <array>
#include <cstddef>

#include "base/int16.h"

namespace vls {

inline constexpr std::size_t kFontFileMax = 14037;  // largest font file [bytes]
// Reading in whole 128-byte records can fill up to the next multiple of 128.
inline constexpr std::size_t kFontAreaRoom = 14080;

// The font in memory: the font file's bytes from offset 0 on.
struct FontState {
    std::array<u8, kFontAreaRoom> font_area{};
    u8 loaded_font = 0;  // number given to the last load_font call
};

}  // namespace vls
