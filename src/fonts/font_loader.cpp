#include "fonts/font_loader.h"

namespace vls {

// Placeholder until the loader lands.
i16 load_font(Run& run, u8 c1, u8 c2) {
    (void)c2;
    run.font.loaded_font = static_cast<u8>(c1 - '0');
    return kFailed;
}

u16 find_glyph(const Run&, u8) { return 0; }

u8 font_byte(const Run& run, u32 offset) {
    return offset < kFontFileMax ? run.font.font_area[offset] : 0;
}

}  // namespace vls
