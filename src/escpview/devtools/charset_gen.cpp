// Generates charset_data.cpp, the printer's built-in character set: 256
// glyphs of code page 437 on the 1/240 x 1/216 inch dot grid, 24 columns by
// 24 rows at 10 characters per inch. Letters, digits and signs are rasterised
// from a freely licensed monospaced outline font with FreeType; box drawing,
// shades and blocks are drawn here so that they join across cells.
//
//   cmake --build build --target charset_gen
//   build/src/escpview/charset_gen DejaVuSansMono.ttf > src/escpview/charset_data.cpp
//
// with the font file of Debian's fonts-dejavu-core. The output depends on
// the FreeType version (2.12.1 made the committed table), so the generated
// file is committed rather than made at build time.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "base/code_page.h"

namespace {

constexpr int kCols = 24;
constexpr int kRows = 24;
constexpr int kBaseline = 18;  // rows above the baseline

using Cell = std::array<std::uint32_t, kRows>;  // bit 23 is the left column

// Box drawing B3h-DAh: weight of the up, down, left and right arm (0 none,
// 1 single, 2 double).
struct Arms {
    int up, down, left, right;
};
constexpr std::array<Arms, 40> kBox = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

void set(Cell& c, int x, int y) {
    if (x >= 0 && x < kCols && y >= 0 && y < kRows) c[y] |= 1u << (kCols - 1 - x);
}

void hline(Cell& c, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) set(c, x, y);
}
void vline(Cell& c, int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) set(c, x, y);
}

Cell box(const Arms& a) {
    // Centre lines; double lines lie 3 columns (or 3 rows) either side.
    const int cx = 11, cy = 11;
    Cell c{};
    auto vert = [&](int weight, int y0, int y1) {
        if (weight == 1) vline(c, cx, y0, y1);
        if (weight == 2) vline(c, cx - 3, y0, y1), vline(c, cx + 3, y0, y1);
    };
    auto horz = [&](int weight, int x0, int x1) {
        if (weight == 1) hline(c, x0, x1, cy);
        if (weight == 2) hline(c, x0, x1, cy - 3), hline(c, x0, x1, cy + 3);
    };
    const int hreach = (a.left == 2 || a.right == 2) ? 3 : 0;
    const int vreach = (a.up == 2 || a.down == 2) ? 3 : 0;
    vert(a.up, 0, cy + hreach);
    vert(a.down, cy - hreach, kRows - 1);
    horz(a.left, 0, cx + vreach);
    horz(a.right, cx - vreach, kCols - 1);
    return c;
}

Cell special(int code, bool* done) {
    Cell c{};
    *done = true;
    if (code >= 0xB0 && code <= 0xB2) {
        // Shades: every fourth, every second, three in four dots.
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x) {
                const bool on = code == 0xB0   ? (y % 3 == 0 && (x + y) % 4 == 0)
                                : code == 0xB1 ? (y % 3 == 0 && (x + y / 3) % 2 == 0)
                                               : (y % 3 != 2 && (x + y) % 2 == 0);
                if (on) set(c, x, y);
            }
    } else if (code >= 0xB3 && code <= 0xDA) {
        c = box(kBox[code - 0xB3]);
    } else if (code == 0x7E) {
        // The tilde as a wave over two rows, which the outline at this size
        // loses to a flat bar.
        for (int x = 4; x <= 20; ++x)
            set(c, x, 10 - static_cast<int>(std::lround(1.6 * std::sin(6.2832 * (x - 4) / 16))));
    } else if (code >= 0xDB && code <= 0xDF) {
        const int x0 = code == 0xDE ? 12 : 0, x1 = code == 0xDD ? 11 : kCols - 1;
        const int y0 = code == 0xDC ? 12 : 0, y1 = code == 0xDF ? 11 : kRows - 1;
        for (int y = y0; y <= y1; y += 1)
            for (int x = x0; x <= x1; x += 2) set(c, x + (y % 2), y);
    } else {
        *done = false;
    }
    return c;
}

// The character size: about 17 rows of capital height, stretched across to
// fill the cell; `scale` [1/64] shrinks it.
void set_size(FT_Face face, int scale) {
    FT_Set_Char_Size(face, 11 * scale, (8 * 64 - 16) * scale / 64, 240, 216);
}

// `least` [1/64] is the smallest the glyph is drawn to fit; `thin` [1/64
// column] how much the strokes are thinned.
Cell outline(FT_Face face, std::uint32_t cp, bool* missing, int least = 40, int thin = 112) {
    Cell c{};
    *missing = false;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) {
        *missing = cp != 0 && cp != 0x20 && cp != 0xA0;
        return c;
    }
    // A glyph taller than the cell above the baseline (a capital with an
    // accent or a diaeresis) is drawn smaller until it fits whole; the
    // halves of the integral sign reach across cells as they are.
    const bool fit = cp != 0x2320 && cp != 0x2321;
    for (int scale = 64; scale >= least; scale -= 2) {
        set_size(face, scale);
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)) return c;
        FT_GlyphSlot g = face->glyph;
        if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Thin the strokes: a printed dot is about three columns wide.
            FT_Outline_EmboldenXY(&g->outline, -thin, -thin * 80 / 112);
            FT_Outline_Translate(&g->outline, thin / 2, thin * 40 / 112);
        }
        if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO)) return c;
        if (fit && g->bitmap_top > kBaseline && scale > least) continue;
        const FT_Bitmap& bm = g->bitmap;
        // Centre the advance in the cell.
        const int advance = static_cast<int>(g->advance.x >> 6);
        const int x_origin = (kCols - advance) / 2;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned col = 0; col < bm.width; ++col) {
                const unsigned char byte = bm.buffer[r * bm.pitch + col / 8];
                if (byte & (0x80 >> (col % 8)))
                    set(c, x_origin + g->bitmap_left + static_cast<int>(col),
                        kBaseline - g->bitmap_top + static_cast<int>(r));
            }
        break;
    }
    set_size(face, 64);
    return c;
}

}  // namespace

int top_row(const Cell& c) {
    for (int y = 0; y < kRows; ++y)
        if (c[y]) return y;
    return kRows;
}

// One glyph of a generated table: its 24 rows, the shift of its ink to two
// columns from the left and its proportional advance (the ink plus a gap of
// 4 columns; blanks 14; joining glyphs the whole cell).
static void print_glyph(const Cell& c, bool joins, const char* comment) {
    std::uint32_t all = 0;
    for (auto row : c) all |= row;
    int left = 0, right = -1;
    if (all) {
        while (!(all & (1u << (kCols - 1 - left)))) ++left;
        right = kCols - 1;
        while (!(all & (1u << (kCols - 1 - right)))) --right;
    }
    const int width = joins ? kCols : (all ? right - left + 1 + 4 : 14);
    const int shift = joins ? 0 : (all ? left - 2 : 0);
    std::printf("    {{");
    for (int r = 0; r < kRows; ++r) std::printf("%s0x%06X", r ? "," : "", c[r]);
    std::printf("}, %d, %d},  // %s\n", shift, width, comment);
}

// The head of a generated file: what made it, the designs' licence, the
// header it implements.
static void print_banner(const char* made_by, const char* header) {
    std::printf(
        "// Generated by %s from DejaVu Sans Mono; do not edit.\n"
        "// The glyph designs derive from Bitstream Vera (Copyright (c) 2003 by Bitstream,\n"
        "// Inc. All Rights Reserved. Bitstream Vera is a trademark of Bitstream, Inc.),\n"
        "// used under its licence, reproduced in LICENSE.charset beside this file.\n"
        "// clang-format off\n"
        "#include \"escpview/%s\"\n\nnamespace vls::escpview {\n\n",
        made_by, header);
}

// The upper halves of the other code pages (charset_pages.cpp): each code
// the character of its code page, box drawing and blocks drawn as code page
// 437 draws the same character.
int code_pages(FT_Face face) {
    print_banner("charset_gen --code-pages", "charset_pages.h");
    std::printf("const std::array<std::array<CharGlyph, 128>, kCharsetPages> kPageCharsets = {{\n");
    for (std::size_t p = 1; p < vls::kCodePages.size(); ++p) {
        const vls::CodePage& page = vls::kCodePages[p];
        std::printf("  {{  // %d\n", page.number);
        for (int code = 128; code < 256; ++code) {
            const char32_t u = page.unicode[static_cast<std::size_t>(code)];
            const auto box = vls::cp437_glyph_code(u);
            bool done = false;
            Cell c = box ? special(*box, &done) : Cell{};
            const bool joins = done && *box >= 0xB0 && *box <= 0xDF;
            if (!done) {
                bool missing = false;
                c = outline(face, u != 0 ? u : U'?', &missing);
                // The flat accents of capitals that thinning takes away
                // are kept by thinning that glyph less.
                bool none = false;
                if (top_row(outline(face, u, &none, 40, 0)) < top_row(c) - 1)
                    c = outline(face, u, &none, 40, 40);
                if (missing)
                    std::fprintf(stderr, "charset_gen: no glyph for U+%04X\n", unsigned(u));
            }
            char comment[8];
            std::snprintf(comment, sizeof comment, "%02X", code);
            print_glyph(c, joins, comment);
        }
        std::printf("  }},\n");
    }
    std::printf("}};\n\n}  // namespace vls::escpview\n");
    return 0;
}

int main(int argc, char** argv) {
    const bool pages = argc == 3 && std::string_view(argv[1]) == "--code-pages";
    if (argc != 2 && !pages) {
        std::fprintf(stderr,
                     "usage: charset_gen FONT.ttf > charset_data.cpp\n"
                     "       charset_gen --code-pages FONT.ttf > charset_pages.cpp\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[argc - 1], 0, &face)) {
        std::fprintf(stderr, "charset_gen: cannot open %s\n", argv[argc - 1]);
        return 1;
    }
    set_size(face, 64);
    if (pages) return code_pages(face);

    std::array<Cell, 256> cells{};
    for (int code = 0; code < 256; ++code) {
        bool done = false;
        cells[code] = special(code, &done);
        if (done) continue;
        bool missing = false;
        cells[code] = outline(face, vls::cp437_to_unicode(static_cast<vls::u8>(code)), &missing);
        if (missing) std::fprintf(stderr, "charset_gen: no glyph for %02X\n", code);
    }

    // The letters and signs of the international sets that code page 437
    // lacks, in the order of kNationalExtras.
    constexpr std::array<std::uint32_t, 4> kExtras = {0xA4, 0xA8, 0xD8, 0xF8};
    std::array<Cell, kExtras.size()> extras{};
    for (std::size_t i = 0; i < kExtras.size(); ++i) {
        bool missing = false;
        extras[i] = outline(face, kExtras[i], &missing);
        if (missing) std::fprintf(stderr, "charset_gen: no glyph for U+%04X\n", kExtras[i]);
    }

    print_banner("charset_gen", "charset.h");
    std::printf("const std::array<CharGlyph, 256> kCharset = {{\n");
    for (int code = 0; code < 256; ++code) {
        char comment[8];
        std::snprintf(comment, sizeof comment, "%02X", code);
        print_glyph(cells[code], code >= 0xB0 && code <= 0xDF, comment);
    }
    std::printf("}};\n\nconst std::array<CharGlyph, kNationalExtras> kNationalGlyphs = {{\n");
    for (std::size_t i = 0; i < kExtras.size(); ++i) {
        char comment[12];
        std::snprintf(comment, sizeof comment, "U+%04X", kExtras[i]);
        print_glyph(extras[i], false, comment);
    }
    std::printf("}};\n\n}  // namespace vls::escpview\n");
    return 0;
}
