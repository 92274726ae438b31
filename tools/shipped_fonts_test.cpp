// The shipped font set: every file loads in the program, checks clean, has
// ink for every printable code, keeps the common baseline, and survives a
// round trip through BDF unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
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
#include "platform/fake_files.h"
#include "proportions.h"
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
    vls::FakeFiles files;
    files.content[name] = std::string(bytes.begin(), bytes.end());
    auto state = std::make_unique<vls::FontState>();
    vls::u8 c1 = static_cast<vls::u8>(n < 10 ? '0' + n : '0' + n / 10);
    vls::u8 c2 = static_cast<vls::u8>(n < 10 ? ' ' : '0' + n % 10);
    EXPECT_TRUE(vls::load_font(*state, files, c1, c2));
    EXPECT_EQ(state->loaded_font, n);
    EXPECT_EQ(files.opened, std::vector<std::string>{name});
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

std::array<CellGlyph, 256> shipped_glyphs(int n) {
    FontFile font = read_font_file(read_shipped(n));
    EXPECT_TRUE(font.problems.empty()) << n;
    return cell_glyphs(font);
}

// The first and the last column with ink in a row.
std::pair<int, int> ink_span(std::uint32_t row) {
    return {std::countr_zero(row), 31 - std::countl_zero(row)};
}

// A foot to one side of the stem only (which reads as L): the bottom row
// reaches past the stem, three rows up, on one side but not the other.
bool one_sided_foot(const CellGlyph& g) {
    auto [stem_lo, stem_hi] = ink_span(g.rows[static_cast<std::size_t>(g.bottom() - 3)]);
    auto [foot_lo, foot_hi] = ink_span(g.rows[static_cast<std::size_t>(g.bottom())]);
    return (foot_lo < stem_lo) != (foot_hi > stem_hi);
}

TEST(ShippedFonts, TheDefaultFaceIsAFixedPitchDesign) {
    // FONT1 and its bold FONT12: every glyph its ink, centred, within the
    // 24-column cell and at least 14 columns wide, so that the cell centres
    // the ink, neighbours never touch and double width keeps narrow glyphs
    // near the middle of their cell.
    for (int n : {1, 12}) {
        SCOPED_TRACE(n);
        std::array<CellGlyph, 256> g = shipped_glyphs(n);
        for (int c = 0; c < 256; ++c) {
            if (!vls::is_printable(c) || vls::is_blank(c) || is_joining_code(c) || c == '_')
                continue;
            SCOPED_TRACE(hex_code(c));
            EXPECT_GE(g[c].width, 14);
            EXPECT_LE(g[c].width, 24);
            std::uint32_t all = 0;
            for (auto r : g[c].rows) all |= r;
            const int left = std::countr_zero(all), right = g[c].width - 32 + std::countl_zero(all);
            EXPECT_LE(std::abs(left - right), 2);  // a dot moved for the printer
        }
    }
}

TEST(ShippedFonts, EachPitchHasAFaceThatReadsLikeATypedPage) {
    // FONT1 (and its bold) at 10 cpi, FONT18 at 12 and FONT13 at 17: small
    // letters clearly smaller than capitals, capitals narrower than tall,
    // the ink centred in the cell, words apart more than letters, lines
    // clear of each other, and every accent apart from its letter.
    // M and W, with four strokes each, may be wider: squeezed to the others'
    // width their middles clot.
    struct Face {
        int font, cpi, stem;
        double widest;
    } faces[] = {{1, 10, 2, 0.85}, {12, 10, 2, 0.96}, {18, 12, 1, 0.85}, {13, 17, 2, 0.7}};
    for (const Face& f : faces) {
        SCOPED_TRACE(f.font);
        std::array<CellGlyph, 256> glyphs = shipped_glyphs(f.font);
        Proportions p = measure(glyphs, f.cpi);
        EXPECT_LE(p.x_to_cap, 0.8);
        EXPECT_GE(p.x_to_cap, 0.7);
        EXPECT_LE(p.h_aspect, 0.85);
        for (char c : {'M', 'W'}) glyphs[static_cast<unsigned char>(c)].rows = {};
        Proportions others = measure(glyphs, f.cpi);
        EXPECT_LE(others.widest_capital, f.widest) << others.widest;
        EXPECT_GE(p.stem, f.stem);
        EXPECT_LE(p.side_spread, 3);  // columns: about one printed dot
        EXPECT_GE(p.word_space, p.letter_space + 14);
        EXPECT_GE(p.line_clearance, 6);
        EXPECT_GE(p.accent_gap, 2);
        EXPECT_EQ(p.accents, 23);
        EXPECT_EQ(p.accents_on_base, 23);
    }
}

TEST(ShippedFonts, SmallLettersOfTheDefaultFaceCannotPassForCapitals) {
    // The ascenders of l, f and t reach as high as the capitals (which take
    // the 18 rows above the baseline that the line's body gives); l has no
    // foot to the right only (an L), f's bar crosses its stem (not an F),
    // and none is drawn as its capital.
    std::array<CellGlyph, 256> g = shipped_glyphs(1);
    const int cap_top = g['H'].top();
    for (char c : std::string("lfbdhk"))
        EXPECT_LE(g[static_cast<unsigned char>(c)].top(), cap_top) << c;
    for (char c : std::string("lfijt")) {
        const CellGlyph &small = g[static_cast<unsigned char>(c)],
                        &capital = g[static_cast<unsigned char>(c - 'a' + 'A')];
        EXPECT_NE(small.rows, capital.rows) << c;
    }
    EXPECT_FALSE(one_sided_foot(g['l'])) << "l has a one-sided foot";
    // f's bar: its widest row below the hook reaches left of the stem.
    const CellGlyph& f = g['f'];
    auto [f_stem_lo, f_stem_hi] = ink_span(f.rows[static_cast<std::size_t>(f.bottom() - 2)]);
    bool crosses = false;
    for (int y = f.top() + 2; y < f.bottom() - 2; ++y)
        if (f.rows[static_cast<std::size_t>(y)] &&
            ink_span(f.rows[static_cast<std::size_t>(y)]).first < f_stem_lo &&
            ink_span(f.rows[static_cast<std::size_t>(y)]).second > f_stem_hi)
            crosses = true;
    EXPECT_TRUE(crosses) << "f's bar does not cross its stem";
}

TEST(ShippedFonts, TheDefaultFaceKeepsApartWhatReadersConfused) {
    // In FONT1 and FONT12: 1, l, r and i have a foot on both sides of their
    // stem or none (a foot to one side read as L), the one is not the l, m
    // keeps its counters open (it clotted: at least 5 empty columns, 4 in the
    // bold with its stems of three dots), M's middle reaches below half its
    // height (it read as H), and the comma is a clear mark of at least 9 rows
    // (7 read as small).
    for (auto [n, counter] : {std::pair{1, 5}, std::pair{12, 4}}) {
        SCOPED_TRACE(n);
        std::array<CellGlyph, 256> g = shipped_glyphs(n);
        for (char c : {'1', 'l', 'r', 'i'})
            EXPECT_FALSE(one_sided_foot(g[static_cast<unsigned char>(c)]))
                << c << " has a one-sided foot";
        EXPECT_NE(g['1'].rows, g['l'].rows);
        // m at mid x-height: two gaps of at least 5 columns between the stems.
        const CellGlyph& m = g['m'];
        const std::uint32_t mid = m.rows[static_cast<std::size_t>((m.top() + m.bottom()) / 2)];
        int gaps = 0, run = 0;
        for (int x = std::countr_zero(mid); x < 32 - std::countl_zero(mid); ++x) {
            if (mid >> x & 1) {
                gaps += run >= counter;
                run = 0;
            } else {
                ++run;
            }
        }
        EXPECT_EQ(gaps, 2) << "m's counters";
        // M: the lowest ink between its stems.
        const CellGlyph& M = g['M'];
        std::uint32_t all = 0;
        for (auto r : M.rows) all |= r;
        const int lo = std::countr_zero(all), hi = 31 - std::countl_zero(all), w = hi - lo + 1;
        const std::uint32_t middle = ((1u << (w / 3)) - 1) << (lo + w / 3);
        int vertex = 0;
        for (int y = M.top(); y <= M.bottom(); ++y)
            if (M.rows[static_cast<std::size_t>(y)] & middle) vertex = y;
        EXPECT_GT(vertex - M.top(), (M.bottom() - M.top()) / 2) << "M's middle";
        EXPECT_GE(g[','].bottom() - g[','].top() + 1, 9) << "the comma";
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
