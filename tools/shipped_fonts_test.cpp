// The shipped font set: every file loads in the program, checks clean, has
// ink for every printable code, keeps the common baseline, and survives a
// round trip through BDF unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/cp437.h"
#include "bdf.h"
#include "box_drawing.h"
#include "font_file.h"
#include "fonts/font_loader.h"
#include "platform/fake_platform.h"
#include "safe_dots.h"

namespace vlsfont {
namespace {

std::vector<vls::u8> read_shipped(int n) {
    std::ifstream in(std::string(VLS_SOURCE_DIR) + "/fonts/FONT" + std::to_string(n),
                     std::ios::binary);
    return std::vector<vls::u8>(std::istreambuf_iterator<char>(in), {});
}

class ShippedFont : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        bytes = read_shipped(GetParam());
        ASSERT_FALSE(bytes.empty()) << "fonts/FONT" << GetParam() << " missing";
        font = read_font_file(bytes);
        ASSERT_EQ(font.problems, std::vector<std::string>{});
        glyphs = cell_glyphs(font);
    }
    std::vector<vls::u8> bytes;
    FontFile font;
    std::array<CellGlyph, 256> glyphs;
};

TEST_P(ShippedFont, LoadsThroughTheProgramsLoaderUnderItsOwnName) {
    int n = GetParam();
    std::string name = "FONT" + std::to_string(n);
    vls::FakePlatform fake;
    fake.files[name] = std::string(bytes.begin(), bytes.end());
    auto state = std::make_unique<vls::FontState>();
    vls::u8 c1 = static_cast<vls::u8>(n < 10 ? '0' + n : '0' + n / 10);
    vls::u8 c2 = static_cast<vls::u8>(n < 10 ? ' ' : '0' + n % 10);
    EXPECT_EQ(vls::load_font(*state, fake, c1, c2), 0);
    EXPECT_EQ(state->loaded_font, n);
    EXPECT_EQ(fake.opened, std::vector<std::string>{name});
    EXPECT_LE(bytes.size(), 14037u);
}

TEST_P(ShippedFont, EveryPrintableCodeHasInkExceptTheBlanks) {
    for (int c = 0; c < 256; ++c) {
        if (!vls::is_printable(c)) continue;
        EXPECT_EQ(glyphs[c].has_ink(), !vls::is_blank(c)) << hex_code(c);
    }
}

TEST_P(ShippedFont, KeepsTheCommonBaselineAndRows) {
    // Letters without descenders stand on the baseline: flat bottoms on the
    // row above it, round ones overshooting by one row. The scripts and the
    // blackletter (14, 15, 16, 30) swing about it; the most common bottom
    // row counts for them.
    int n = GetParam();
    if (n != 14 && n != 15 && n != 16 && n != 30) {
        EXPECT_EQ(glyphs['H'].bottom(), kBaseline - 1);
        EXPECT_EQ(glyphs['x'].bottom(), kBaseline - 1);
    }
    std::map<int, int> bottoms;
    for (char c : std::string("acemnorsuvwxz"))
        ++bottoms[glyphs[static_cast<unsigned char>(c)].bottom()];
    auto most = std::max_element(bottoms.begin(), bottoms.end(),
                                 [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_GE(most->first, kBaseline - 1);
    EXPECT_LE(most->first, kBaseline);
    // Strips 0 to 2 of text glyphs are the triple on rows 12 to 14 that half
    // height works on.
    for (int c = 0; c < 256; ++c) {
        if (!vls::is_printable(c) || is_joining_code(c)) continue;
        const vls::Glyph& r = *font.records[c];
        ASSERT_GE(r.strips.size(), 3u) << hex_code(c);
        int first = r.strips[0].row_offset;
        EXPECT_TRUE(first == 0 || first == -12) << hex_code(c);  // -12: the tall layout
        EXPECT_EQ(r.strips[1].row_offset, first + 1) << hex_code(c);
        EXPECT_EQ(r.strips[2].row_offset, first + 2) << hex_code(c);
        EXPECT_LE(r.strips.size(), 8u) << hex_code(c);
    }
}

TEST_P(ShippedFont, GlyphsFitTheirCell) {
    // Pitch 24 cells, or 28 columns that pitch 14 halves to its cell.
    int cell = glyphs['M'].width > 24 || glyphs[0xC4].width > 24 ? 28 : 24;
    for (int c = 0; c < 256; ++c) {
        if (!vls::is_printable(c)) continue;
        EXPECT_LE(glyphs[c].width, cell) << hex_code(c);
    }
}

TEST_P(ShippedFont, UnderscoreFillsItsCellSoThatUnderlinesJoin) {
    // Every second column across the cell (every fourth in the faces for
    // pitch 14, which merges column pairs): the printed dots overlap, and the
    // next cell (an even number of columns on) goes on with them.
    const CellGlyph& u = glyphs['_'];
    EXPECT_GE(u.width, 20);
    EXPECT_EQ(u.width % 2, 0);
    ASSERT_TRUE(u.has_ink());
    EXPECT_LE(u.bottom() + 4, kLineDots - 1);  // underlines print 4 rows lower
    std::uint32_t every_second = 0;
    for (int x = 0; x<u.width; x += u.width> 24 ? 4 : 2) every_second |= 1u << x;
    for (int y = 0; y < kLineDots; ++y) {
        if (u.rows[y] == 0) continue;
        EXPECT_EQ(u.rows[y], every_second) << y;
    }
}

TEST_P(ShippedFont, AsksForNoDotsThePrinterDrops) {
    // No dot beside another in its row, nor three columns on (bold's copy
    // two columns on would stand beside it), also in half height.
    for (int c = 0; c < 256; ++c) {
        if (!vls::is_printable(c)) continue;
        AdjacentDots a = count_adjacent(glyphs[c]);
        EXPECT_EQ(a.neighbours, 0) << hex_code(c);
        EXPECT_EQ(a.under_bold, 0) << hex_code(c);
        EXPECT_EQ(a.half_height, 0) << hex_code(c);
    }
}

TEST(ShippedFonts, TheDefaultFaceIsAFixedPitchDesignFillingItsCell) {
    // FONT1 and its bold FONT12: one width for every glyph (so columns line
    // up and double width spaces evenly); FONT1's letters 16 to 21 dots wide.
    for (int n : {1, 12}) {
        SCOPED_TRACE(n);
        FontFile font = read_font_file(read_shipped(n));
        ASSERT_TRUE(font.problems.empty());
        std::array<CellGlyph, 256> g = cell_glyphs(font);
        for (int c = 0; c < 256; ++c)
            if (vls::is_printable(c) && !vls::is_blank(c) && !is_joining_code(c) && c != '_') {
                EXPECT_EQ(g[c].width, g['0'].width) << hex_code(c);
            }
        for (char c : std::string(n == 1 ? "HMNOUWmnow" : "")) {
            std::uint32_t all = 0;
            for (auto r : g[static_cast<unsigned char>(c)].rows) all |= r;
            int ink = 32 - __builtin_clz(all) - __builtin_ctz(all);
            EXPECT_GE(ink, 16) << c;
            EXPECT_LE(ink, 21) << c;
        }
    }
}

TEST_P(ShippedFont, RoundTripsThroughBdfExactly) {
    std::string bdf = write_bdf(glyphs, "FONT" + std::to_string(GetParam()));
    std::array<CellGlyph, 256> back;
    std::string error;
    ASSERT_TRUE(read_bdf(bdf, back, &error)) << error;
    EXPECT_EQ(write_font_file(back, &error), bytes) << error;
}

INSTANTIATE_TEST_SUITE_P(All, ShippedFont, testing::Range(0, 32));

TEST(ShippedFonts, AreDistinctFaces) {
    for (int a = 0; a < 32; ++a)
        for (int b = a + 1; b < 32; ++b)
            EXPECT_NE(read_shipped(a), read_shipped(b)) << a << " " << b;
}

}  // namespace
}  // namespace vlsfont
