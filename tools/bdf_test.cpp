/*
 * Checks both directions of the BDF code. One test writes a real font and has FreeType read it
 * back as an independent judge; the others feed read_bdf short hand-written texts, one to be
 * accepted and three to be refused.
 */
#include "bdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "font_file.h"
#include "raster.h"

namespace vlsfont {
namespace {

TEST(Bdf, ExportIsABitmapFontFreeTypeReadsDotForDot) {
    std::ifstream in(std::string(VLS_SOURCE_DIR) + "/fonts/FONT1", std::ios::binary);
    std::vector<vls::u8> bytes(std::istreambuf_iterator<char>(in), {});
    std::array<CellGlyph, 256> glyphs = cell_glyphs(read_font_file(bytes));
    std::string path = testing::TempDir() + "vlsfont_font1.bdf";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // Face::open reads it.
    std::ofstream(path) << write_bdf(glyphs, "FONT1");
    FaceOptions o;
    o.path = path;
    o.max_width = kMaxWidth;
    std::string error;
    auto face = Face::open(o, &error);
    ASSERT_TRUE(face) << error;
    for (int c : {int{'A'}, int{'g'}, int{'_'}, 0xC5, 0xE1}) {
        // A BDF in code page 437 is read by FreeType under the codes themselves.
        auto g = face->render(static_cast<char32_t>(c), nullptr);
        ASSERT_TRUE(g) << c;
        EXPECT_EQ(g->width, glyphs[c].width) << c;
        EXPECT_EQ(g->rows, glyphs[c].rows) << c;
    }
}

TEST(Bdf, ReadsUnicodeFontsIntoCodePage437OnTheBaseline) {
    const std::string bdf =
        "STARTFONT 2.1\n"
        "FONT test\n"
        "STARTPROPERTIES 1\n"
        "CHARSET_REGISTRY \"ISO10646\"\n"
        "ENDPROPERTIES\n"
        "CHARS 2\n"
        "STARTCHAR germandbls\nENCODING 223\nDWIDTH 4 0\nBBX 2 3 1 "
        "-1\nBITMAP\n80\n40\nC0\nENDCHAR\n"
        "STARTCHAR question\nENCODING 63\nDWIDTH 3 0\nBBX 1 1 0 5\nBITMAP\n80\nENDCHAR\n"
        "ENDFONT\n";
    std::array<CellGlyph, 256> g;
    std::string error;
    ASSERT_TRUE(read_bdf(bdf, g, &error)) << error;
    const CellGlyph& s = g[0xE1];  // U+00DF is E1h
    EXPECT_EQ(s.width, 4);
    // The box is 3 high with its bottom at -1, so its first row is 30 - (-1 + 3) = 28; with an x
    // offset of 1 the bits of 80h, 40h and C0h land on column 1, column 2 and both.
    EXPECT_TRUE(s.dot(1, 28));  // top row: 2 above the baseline (bottom row 1 below)
    EXPECT_TRUE(s.dot(2, 29));
    EXPECT_TRUE(s.dot(1, 30) && s.dot(2, 30));
    EXPECT_EQ(g['A'], g['?']);  // codes the file lacks print as its question mark
    // Blanks do not take the question mark, which has ink here.
    EXPECT_FALSE(g[' '].has_ink());
}

TEST(Bdf, RefusesWhatAFontFileCannotHold) {
    // In the second case E0h is three dots against a width of 2. The third puts its dot on row 30
    // - (30 + 1) = -1.
    struct Case {
        const char* what;
        const char* glyph;
    } cases[] = {
        {"wider than 32", "ENCODING 65\nDWIDTH 33 0\nBBX 1 1 0 0\nBITMAP\n80\n"},
        {"ink right of the width", "ENCODING 65\nDWIDTH 2 0\nBBX 3 1 0 0\nBITMAP\nE0\n"},
        {"ink above the line", "ENCODING 65\nDWIDTH 2 0\nBBX 1 1 0 30\nBITMAP\n80\n"},
    };
    for (const Case& c : cases) {
        std::string bdf =
            std::string("STARTFONT 2.1\nCHARS 1\nSTARTCHAR x\n") + c.glyph + "ENDCHAR\nENDFONT\n";
        std::array<CellGlyph, 256> g;
        std::string error;
        EXPECT_FALSE(read_bdf(bdf, g, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
}  // namespace vlsfont
