// A generated text face for the benchmarks.
#pragma once

#include <random>
#include <vector>

#include "fonts/font_builder.h"

namespace vls {

// Laid out as the shipped fonts are: glyphs of 8 to 20 columns on the three
// interleaved rows 12 to 14, with some ink in every column.
inline std::vector<u8> text_font(unsigned seed) {
    std::mt19937 rng(seed);
    FontBuilder b;
    for (int c = 33; c < 256; ++c) {
        int w = 8 + static_cast<int>(rng() % 13);
        Glyph g{w, true, {}};
        for (int k = 0; k < 3; ++k) {
            GlyphStrip s{k, std::vector<u8>(w)};
            for (u8& col : s.columns) col = static_cast<u8>(rng() | 0x10);
            g.strips.push_back(s);
        }
        b.set(static_cast<u8>(c), g);
    }
    b.set(' ', Glyph{12, true, {GlyphStrip{0, std::vector<u8>(12, 0)}}});
    return b.build();
}

}  // namespace vls
