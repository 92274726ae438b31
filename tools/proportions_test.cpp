#include "proportions.h"

#include <gtest/gtest.h>

namespace vlsfont {
namespace {

// Rectangles of ink: columns [x0, x1], rows [y0, y1], every second column.
CellGlyph box(int width, int x0, int x1, int y0, int y1) {
    CellGlyph g;
    g.width = width;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; x += 2) g.set(x, y);
    return g;
}

TEST(Proportions, MeasureAsPrintedInTheCellOfEachPitch) {
    std::array<CellGlyph, 256> g{};
    for (int c = 'A'; c <= 'Z'; ++c) g[c] = box(16, 0, 12, 13, 29);  // 17 rows, 13 columns
    for (int c = 'a'; c <= 'z'; ++c) g[c] = box(16, 2, 10, 17, 29);  // 13 rows, 9 columns
    g['l'] = box(16, 6, 8, 12, 29);
    g['g'] = box(16, 2, 10, 17, 35);
    Proportions p = measure(g, 10);
    EXPECT_EQ(p.cap_height, 17);
    EXPECT_EQ(p.x_height, 13);
    EXPECT_NEAR(p.x_to_cap, 13.0 / 17, 1e-9);
    EXPECT_NEAR(p.h_aspect, (13 / 240.0) / (17 / 216.0), 1e-9);
    EXPECT_EQ(p.stem, 2);
    // The 16-column glyph sits 4 columns into the 24-column cell.
    EXPECT_EQ(p.side_left, 6);
    EXPECT_EQ(p.side_right, 9);
    EXPECT_EQ(p.letter_space, 15);
    EXPECT_EQ(p.word_space, 39);
    EXPECT_EQ(p.line_clearance, 12 + 36 - 35 - 1);
    // Bold adds one column of dots to each row of five (or two) dots.
    EXPECT_GT(p.bold_ratio, 1.15);
    EXPECT_LT(p.bold_ratio, 1.3);
    Proportions p12 = measure(g, 12), p17 = measure(g, 17);
    EXPECT_EQ(p12.side_left, 4);
    EXPECT_EQ(p12.word_space, 4 + 7 + 20);
    EXPECT_NEAR(p17.h_aspect, (7 / 240.0) / (17 / 216.0), 1e-9);  // columns print in pairs
}

}  // namespace
}  // namespace vlsfont
