// Writes the font seeds of the font target into the folder given: fonts made
// by the font builder with narrow, wide and many-strip glyphs, so the fuzzer
// starts from files that load.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/font_builder.h"

namespace {

bool write(const std::string& path, const std::vector<vls::u8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Glyphs of three strips on successive rows, as half height reads them, and
// strips far up and down.
std::vector<vls::u8> strip_font() {
    vls::FontBuilder b;
    for (int c = 32; c < 256; ++c) {
        int w = 1 + c % 32;
        vls::Glyph g{w, (c & 1) != 0, {}};
        for (int off : {-1, 0, 1, (c % 31) - 15})
            g.strips.push_back(
                vls::GlyphStrip{off, std::vector<vls::u8>(w, static_cast<vls::u8>(c))});
        b.set(static_cast<vls::u8>(c), g);
    }
    return b.build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = write(dir + "/narrow", vls::make_test_font(1, false, 0x81)) &&
              write(dir + "/wide", vls::make_test_font(32, true, 0xFF)) &&
              write(dir + "/plain", vls::make_test_font()) && write(dir + "/strips", strip_font());
    return ok ? 0 : 1;
}
