// The render tests' records of render_fixture.h (a *_fixture.cpp builds
// into the tests only).
#include "render/render_fixture.h"

#include "fonts/font_loader.h"

namespace vls {

void RenderFixture::add_font(int n, const std::vector<u8>& file) {
    fake.files.content["FONT" + std::to_string(n)] = std::string(file.begin(), file.end());
}

void RenderFixture::use_font(int n, const std::vector<u8>& file) {
    add_font(n, file);
    // The file has to be stored before this call, which takes the font as its digit character: n =
    // 3 becomes '3', while 10 would give ':'.
    load_font(font, services.fonts, static_cast<u8>('0' + n), ' ');
    // Has to name the font just loaded, or plain_placement finds loaded_font different and returns
    // false.
    style.selected_font = static_cast<u8>(n);
}

void RenderFixture::place(u8 c) {
    place_char(render, style, c);
}

std::string test_font_file() {
    std::vector<u8> font = make_test_font();
    return std::string(font.begin(), font.end());
}

std::vector<u8> font_with(const std::string& codes, const Glyph& g) {
    FontBuilder b;
    b.set(0, Glyph{1, false, {GlyphStrip{0, {0}}}});
    b.set_fallback_code(0);
    for (char c : codes) b.set(static_cast<u8>(c), g);
    return b.build();
}

Glyph one_strip(std::vector<u8> columns, bool gap) {
    // Read the width before columns is moved from: three bytes give a glyph 3 columns wide.
    int w = static_cast<int>(columns.size());
    return Glyph{w, gap, {GlyphStrip{0, std::move(columns)}}};
}

}  // namespace vls
