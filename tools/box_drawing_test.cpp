#include "box_drawing.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/cp437.h"

namespace vlsfont {
namespace {

// Rows with ink in column x, or columns with ink in row y.
std::vector<int> rows_at(const CellGlyph& g, int x) {
    std::vector<int> v;
    for (int y = 0; y < kLineDots; ++y)
        if (g.dot(x, y)) v.push_back(y);
    return v;
}
std::vector<int> columns_at(const CellGlyph& g, int y) {
    std::vector<int> v;
    for (int x = 0; x < g.width; ++x)
        if (g.dot(x, y)) v.push_back(x);
    return v;
}

TEST(BoxDrawing, EdgesMeetTheirNeighboursAcrossCellsAndLines) {
    // Whatever reaches the right edge of one cell must continue at the left
    // edge of the next, and what leaves a line at the bottom must go on at
    // the top of the line below: only two kinds of edge (single, double) exist.
    for (int width : {20, 24, 28}) {
        std::set<std::vector<int>> left, right, top, bottom;
        for (int c = 0xB3; c <= 0xDA; ++c) {
            CellGlyph g = box_glyph(c, width);
            EXPECT_EQ(g.width, width);
            if (auto v = rows_at(g, 0); !v.empty()) left.insert(v);
            if (auto v = rows_at(g, width - 1); !v.empty()) right.insert(v);
            if (auto v = columns_at(g, 12); !v.empty()) top.insert(v);
            if (auto v = columns_at(g, 45); !v.empty()) bottom.insert(v);
        }
        EXPECT_EQ(left, right);
        EXPECT_EQ(top, bottom);
        ASSERT_EQ(left.size(), 2u);
        ASSERT_EQ(top.size(), 2u);
        auto single = *left.begin(), dbl = *left.rbegin();
        if (single.size() > dbl.size()) std::swap(single, dbl);
        EXPECT_EQ(single.size(), 1u);
        ASSERT_EQ(dbl.size(), 2u);
        EXPECT_EQ(dbl[1] - dbl[0], 6);  // double lines 6 dots apart
    }
}

TEST(BoxDrawing, VerticalStrokesSpanTheLinePitch) {
    // Dots every 3 rows from 12 to 45: the next line's row 12 lies 36 rows
    // below this line's, 3 rows after the last dot.
    CellGlyph g = box_glyph(0xB3, 24);
    std::vector<int> want;
    for (int y = 12; y <= 45; y += 3) want.push_back(y);
    EXPECT_EQ(rows_at(g, 11), want);
    // And the full block covers its whole width on the same rows.
    CellGlyph block = box_glyph(0xDB, 24);
    for (int y : want) EXPECT_EQ(columns_at(block, y).size(), 24u) << y;
}

TEST(BoxDrawing, CostsTwoStripsOrFewer) {
    for (int c = 0xB0; c <= 0xDF; ++c) {
        vls::Glyph r = to_record(box_glyph(c, 24), true);
        EXPECT_LE(r.strips.size(), 2u) << c;
        EXPECT_EQ(from_record(r), box_glyph(c, 24)) << c;
    }
}

}  // namespace
}  // namespace vlsfont
