#include "escpview/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vls::escpview::Bitmap;
using vls::escpview::find_symbols;
using vls::escpview::SymbolLimits;
using vls::escpview::SymbolPage;

// A bitmap drawn as rows of '#' (ink) and '.'.
Bitmap draw(const std::vector<std::string>& rows) {
    Bitmap m;
    m.height = int(rows.size());
    m.width = rows.empty() ? 0 : int(rows[0].size());
    m.bits.assign(m.row_bytes() * std::size_t(m.height), 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (rows[std::size_t(y)][std::size_t(x)] == '#')
                m.bits[std::size_t(y) * m.row_bytes() + std::size_t(x) / 8] |=
                    std::uint8_t(0x80 >> (x % 8));
    return m;
}

// Every ink pixel of the page is in exactly one placed shape or the rest.
void expect_covers(const Bitmap& page, const SymbolPage& s) {
    std::vector<int> count(std::size_t(page.width) * std::size_t(page.height), 0);
    for (const SymbolPage::Place& p : s.places) {
        const Bitmap& shape = s.shapes[std::size_t(p.shape)];
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x)
                if (shape.ink(x, y)) ++count[std::size_t(p.y + y) * page.width + p.x + x];
    }
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const int n =
                count[std::size_t(y) * page.width + x] + (!s.rest_empty && s.rest.ink(x, y));
            EXPECT_EQ(n, page.ink(x, y) ? 1 : 0) << x << "," << y;
        }
}

// Two equal letters share a shape, a third differs; pixels touching at a
// corner are one patch; a rule longer than a shape may be stays behind.
TEST(Symbols, EqualPatchesShareAShapeAndLargeOnesStay) {
    const Bitmap page = draw({
        "..#....#....##..........",
        ".#.#..#.#...##..........",
        "#...##...#.#..#.........",
        "...................#....",
        "....................#...",
        "........................",
        "########################",
    });
    SymbolLimits limits;
    limits.max_side = 10;
    SymbolPage s;
    find_symbols(page, limits, &s);
    ASSERT_TRUE(s.found);
    // The zigzag is one patch through its corners; then the block with its
    // feet, the diagonal; the rule is 24 wide.
    ASSERT_EQ(s.places.size(), 3u);
    EXPECT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[0].width, 10);
    EXPECT_FALSE(s.rest_empty);
    expect_covers(page, s);

    const Bitmap twice = draw({
        ".#...#...#.",
        "###.###.##.",
        ".#...#...#.",
    });
    find_symbols(twice, limits, &s);
    ASSERT_TRUE(s.found);
    ASSERT_EQ(s.places.size(), 3u);
    EXPECT_EQ(s.shapes.size(), 2u);
    EXPECT_EQ(s.places[0].shape, s.places[1].shape);
    EXPECT_NE(s.places[0].shape, s.places[2].shape);
    EXPECT_EQ(s.places[1].x, 4);
    EXPECT_TRUE(s.rest_empty);
    expect_covers(twice, s);
}

// A page past any bound is given up on, with nothing kept.
TEST(Symbols, GivesUpPastItsLimits) {
    const Bitmap dots = draw({
        "#.#.#.#.#.#.",
        "............",
        "#.#.#.#.#.#.",
        "............",
        "#..#..#..#..",
    });
    struct Case {
        const char* name;
        SymbolLimits limits;
        bool found;
    };
    auto with = [](auto set) {
        SymbolLimits l;
        set(l);
        return l;
    };
    const Case cases[] = {
        {"within", SymbolLimits{}, true},
        {"runs", with([](SymbolLimits& l) { l.max_runs = 15; }), false},
        {"patches", with([](SymbolLimits& l) { l.max_patches = 15; }), false},
        {"shapes", with([](SymbolLimits& l) { l.max_shapes = 0; }), false},
        {"bytes", with([](SymbolLimits& l) { l.max_shape_bytes = 0; }), false},
    };
    for (const Case& c : cases) {
        SymbolPage s;
        find_symbols(dots, c.limits, &s);
        EXPECT_EQ(s.found, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(s.places.size(), 16u);
            EXPECT_EQ(s.shapes.size(), 1u);
            expect_covers(dots, s);
        } else {
            EXPECT_TRUE(s.places.empty() && s.shapes.empty() && s.rest_empty) << c.name;
        }
    }
}

// Runs that end at the right edge and rows whose width is no multiple of 8.
TEST(Symbols, RunsReachTheEdges) {
    const Bitmap page = draw({
        "#########",
        "........#",
        "#.......#",
    });
    SymbolPage s;
    find_symbols(page, SymbolLimits{}, &s);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.places.size(), 2u);
    expect_covers(page, s);
}

}  // namespace
