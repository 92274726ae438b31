#include "safe_dots.h"

#include <gtest/gtest.h>

#include <string>

namespace vlsfont {
namespace {

// One dot row as text, 'X' for a dot, on row 20 of a glyph as wide as it.
CellGlyph row_glyph(const std::string& row, int y = 20) {
    CellGlyph g;
    g.width = static_cast<int>(row.size());
    for (int x = 0; x < g.width; ++x)
        if (row[x] == 'X') g.set(x, y);
    return g;
}

std::string row_text(const CellGlyph& g, int y = 20) {
    std::string s;
    for (int x = 0; x < g.width; ++x) s += g.dot(x, y) ? 'X' : '.';
    return s;
}

TEST(PrinterSafe, KeepsOneParityPerRunAndMovesLoneDots) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"XXXXX...", "X.X.X..."},  // odd length: both ends stay
        {"XXXX....", "X.X....."},  // even length: the first end stays
        {".XXXXXX.", ".X.X.X.."},  //
        {"XX.XXX..", ".X.X.X.."},  // runs two apart: the parity keeping more ends
        {"X..X....", "X.X....."},  // three apart: bold would join them, the lone dot moves
        {"X...X...", "X...X..."},  // four apart: independent
        {"X.X.X.X.", "X.X.X.X."},  // already safe: unchanged
        {".......X", ".......X"},  // a lone dot at the edge stays
        {"XXX.XX.X", "X.X.X.X."},  // a run of two after three: parity of the cluster
    };
    for (const Case& c : cases) {
        CellGlyph g = row_glyph(c.in);
        make_printer_safe(g);
        EXPECT_EQ(row_text(g), c.out) << c.in;
    }
}

TEST(PrinterSafe, ALoneDotMovesTowardsTheInkOfTheRowsAround) {
    // A diagonal hairline: row 20 has its dot one column off the parity of the
    // run beside it, and the rows above and below lean right.
    CellGlyph g = row_glyph("XXX..X..");
    g.set(6, 19);
    g.set(6, 21);
    make_printer_safe(g);
    EXPECT_EQ(row_text(g), "X.X...X.");
    EXPECT_EQ(count_adjacent(g).neighbours + count_adjacent(g).under_bold, 0);
}

TEST(PrinterSafe, WholeGlyphHasNoAdjacentDotsAndKeepsEveryInkedRow) {
    // A filled 'O'-like ring with stems 3 wide, drawn in every row class.
    CellGlyph g;
    g.width = 20;
    for (int y = 12; y < 36; ++y)
        for (int x = 2; x < 18; ++x) {
            bool ring = y < 15 || y > 32 || x < 5 || x > 14;
            if (ring) g.set(x, y);
        }
    AdjacentDots before = count_adjacent(g);
    EXPECT_GT(before.neighbours, 0);
    CellGlyph safe = g;
    make_printer_safe(safe);
    AdjacentDots after = count_adjacent(safe);
    EXPECT_EQ(after.neighbours, 0);
    EXPECT_EQ(after.under_bold, 0);
    for (int y = 0; y < kLineDots; ++y) EXPECT_EQ(g.rows[y] != 0, safe.rows[y] != 0) << y;
    // Both stems keep their outer edge columns (the glyph's outline).
    EXPECT_TRUE(safe.dot(2, 20));
    EXPECT_TRUE(safe.dot(14, 20) || safe.dot(15, 20));
}

TEST(PrinterSafe, StaysSafeWhenHalfHeightMergesNeighbouringRows) {
    // A thick diagonal: each row's run starts one column right of the row
    // above, so neighbouring rows alone would pick opposite parities.
    CellGlyph g;
    g.width = 32;
    for (int y = 12; y < 36; ++y)
        for (int x = y - 12; x < y - 8; ++x) g.set(x, y);
    EXPECT_GT(count_adjacent(g).half_height, 0);
    make_printer_safe(g);
    AdjacentDots a = count_adjacent(g);
    EXPECT_EQ(a.neighbours + a.under_bold + a.half_height, 0);
    for (int y = 12; y < 36; ++y) EXPECT_NE(g.rows[y], 0u) << y;
}

TEST(PrinterSafe, PairModeLeavesOneDotPerKeptPairOnEvenColumns) {
    // Pitch 14 prints column pair j as one column: the pairs must be safe.
    CellGlyph g = row_glyph(".XXXXXXXXX..");  // pairs 0-4 inked
    make_printer_safe(g, true);
    EXPECT_EQ(row_text(g), "X...X...X...");
}

}  // namespace
}  // namespace vlsfont
