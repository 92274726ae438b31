/*
 * Checks how to_record cuts a glyph's dots into 8-dot strips and how from_record puts them back.
 * Small glyphs built dot by dot go through the cut, and the tests compare strip rows, column bytes
 * and the glyph read back.
 */
#include "cell_glyph.h"

#include <gtest/gtest.h>

namespace vlsfont {
namespace {

// Ink must stay below `width`: set() accepts columns up to 31, but cutting scans only the glyph's
// own width, so a dot beyond it would not survive the round trip.
CellGlyph with_dots(int width, std::initializer_list<std::pair<int, int>> dots) {
    CellGlyph g;
    g.width = width;
    for (auto [x, y] : dots) g.set(x, y);
    return g;
}

// Keeps strip order, so expected lists name the main rows first, then the extras.
std::vector<int> rows_of(const vls::Glyph& r) {
    std::vector<int> rows;
    for (auto& s : r.strips) rows.push_back(kMainRow + s.row_offset);
    return rows;
}

TEST(CellGlyph, CutsIntoTheMainTripleAndExtraStripsPerRowClass) {
    struct Case {
        const char* what;
        CellGlyph glyph;
        std::vector<int> rows;
    } cases[] = {
        {"no ink keeps the triple", with_dots(3, {}), {12, 13, 14}},
        {"body only", with_dots(3, {{0, 12}, {1, 35}, {2, 20}}), {12, 13, 14}},
        {"accent above in class 0 and 2",
         with_dots(3, {{0, 9}, {1, 5}, {1, 20}}),
         {12, 13, 14, 0, 2}},
        {"descender below in class 1", with_dots(3, {{0, 37}, {0, 43}}), {12, 13, 14, 22}},
        {"lowest dot in class 0", with_dots(3, {{2, 45}}), {12, 13, 14, 24}},
        {"tall in every class takes the tall layout",
         with_dots(2, {{0, 0}, {0, 1}, {0, 2}, {1, 43}, {1, 44}, {1, 45}}),
         {0, 1, 2, 24, 22, 23}},
    };
    // The tall case would need 3 main and 6 extra strips; 9 exceeds kMaxStrips, so the second
    // layout applies, with 6.
    for (const Case& c : cases) {
        vls::Glyph r = to_record(c.glyph);
        EXPECT_EQ(rows_of(r), c.rows) << c.what;
        EXPECT_LE(r.strips.size(), 8u) << c.what;
        EXPECT_EQ(from_record(r), c.glyph) << c.what;
        EXPECT_EQ(to_record(from_record(r)).strips.size(), r.strips.size()) << c.what;
    }
}

TEST(CellGlyph, PutsDotsOnTheStripBitsOfTheirRow) {
    // Dot row 12 is the top dot (bit 7) of strip 0; row 35 the bottom dot of strip 2.
    vls::Glyph r = to_record(with_dots(1, {{0, 12}, {0, 35}, {0, 16}}));
    EXPECT_EQ(r.strips[0].columns[0], 0x80);
    EXPECT_EQ(r.strips[1].columns[0], 0x40);  // row 16 = 13 + 3: bit 6 of strip 1
    EXPECT_EQ(r.strips[2].columns[0], 0x01);
}

TEST(CellGlyph, CountsDotsOfStripsOffThePrintLine) {
    vls::Glyph r{1, false, {vls::GlyphStrip{-15, {0xFF}}}};  // row -3: dots -3 to 18
    int lost = 0;
    CellGlyph g = from_record(r, &lost);
    // Only bit 7 falls outside, at row -3; bit 6 lands on row 0.
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(g.dot(0, 0));
    EXPECT_TRUE(g.dot(0, 18));
}

}  // namespace
}  // namespace vlsfont
