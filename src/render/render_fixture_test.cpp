// Helpers of render_fixture.h (compiled into the test binary only).
#include "render/render_fixture.h"

#include "render/placement.h"

namespace vls {

void RenderFixture::place(u8 c) {
    place_glyph(run, c);
    run.line.column = add16(run.line.column, 1);
}

std::vector<u8> font_with(const std::string& codes, const Glyph& g) {
    FontBuilder b;
    b.set(0, Glyph{1, false, {GlyphStrip{0, {0}}}});
    b.set_fallback_code(0);
    // A NUL in codes sets code 0 a second time, now to g, and code 0 is also the fallback.
    for (char c : codes) b.set(static_cast<u8>(c), g);
    return b.build();
}

Glyph one_strip(std::vector<u8> columns, bool gap) {
    // The width is taken while the vector still holds its bytes; the next statement moves them
    // away.
    int w = static_cast<int>(columns.size());
    return Glyph{w, gap, {GlyphStrip{0, std::move(columns)}}};
}

}  // namespace vls
