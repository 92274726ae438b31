// Where the characters of a graphics-mode line went: the render layer tells
// an observer about each character it places and about each line once its
// passes are sent. A preview uses this to lay the text under the page's dots.
// Without an observer nothing is reported and nothing is kept.
#pragma once

#include "base/int16.h"

namespace vls {

// One character as place_glyph put it on the line.
struct PlacedGlyph {
    u8 code = 0;         // character code
    bool blank = false;  // a blank (20h): it advances but strikes nothing
    i16 x = 0;           // left edge of its cell [1/240 in from the line's start]
    i16 width = 0;       // its advance, without pad [1/240 in]
    i16 pad = 0;         // dots added by justification after it [1/240 in]
    i16 top = 0;         // first row of its cell [1/216 in below row 0 of the line]
    i16 height = 0;      // rows of its cell [1/216 in]
};

class GlyphObserver {
  public:
    virtual ~GlyphObserver() = default;
    // Called by place_glyph for every character, in the order placed.
    virtual void glyph_placed(const PlacedGlyph& glyph) = 0;
    // Called by print_line after the line's passes and paper feed are sent:
    // row 0 of the line lies `row0` rows below the print head (negative:
    // above it). The characters reported since the last call belong to it.
    virtual void line_printed(i16 row0) = 0;
};

}  // namespace vls
