#include "accents.h"

#include <gtest/gtest.h>

namespace vlsfont {
namespace {

// A font of three glyphs: x (the x-height, rows 17 to 29), u with a stem on
// the left, and its accented forms as a rasteriser may give them.
struct Fixture {
    std::array<CellGlyph, 256> g{};
    Fixture() {
        for (int y = 17; y < 30; ++y) g['x'].set(4, y), g['u'].set(2, y), g['u'].set(8, y);
        g['u'].set(4, 29), g['u'].set(6, 29);
    }
    // u's body two columns right of the base, an accent of `rows` rows whose
    // last row is `bottom`.
    CellGlyph accented(int bottom, int rows, std::uint32_t accent = 0b101u << 4) const {
        CellGlyph a;
        for (int y = 0; y < kLineDots; ++y) a.rows[y] = g['u'].rows[y] << 2;
        for (int y = bottom - rows + 1; y <= bottom; ++y) a.rows[y] = accent << 2;
        return a;
    }
};

TEST(ComposeAccents, PutsTheAccentClearOfItsBaseLetter) {
    struct Case {
        const char* name;
        int bottom, rows, gap;
        int want_bottom, want_rows;
    } cases[] = {
        {"one empty row, moved up to two", 15, 2, 2, 14, 2},
        {"two empty rows already, stays", 14, 2, 2, 14, 2},
        {"higher still, stays", 13, 2, 2, 13, 2},
        {"no gap asked for", 15, 2, 0, 15, 2},
        {"too tall for the main strips, pressed", 15, 4, 2, 14, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.g[0x96] = f.accented(c.bottom, c.rows);  // û
        compose_accents(f.g, c.gap);
        const CellGlyph& u = f.g[0x96];
        for (int y = 17; y < kLineDots; ++y) EXPECT_EQ(u.rows[y], f.g['u'].rows[y]) << y;
        int top = u.top(), bottom = -1;
        for (int y = 0; y < 17; ++y)
            if (u.rows[y]) bottom = y;
        EXPECT_EQ(bottom, c.want_bottom);
        EXPECT_EQ(bottom - top + 1, c.want_rows);
        EXPECT_GE(top, c.want_rows < c.rows ? kMainRow : 0);
        EXPECT_EQ(u.rows[static_cast<std::size_t>(bottom)], 0b101u << 4)
            << "lined up with the base";
    }
}

TEST(ComposeAccents, LeavesOtherCodesAndLettersWithoutAccentAlone) {
    Fixture f;
    f.g[0x87] = f.accented(16, 2);  // ç carries its mark below: not composed
    f.g[0x81] = f.g['u'];           // ü without its dots: nothing to place
    const auto before = f.g;
    compose_accents(f.g, 2);
    EXPECT_EQ(f.g[0x87], before[0x87]);
    EXPECT_EQ(f.g[0x81], before[0x81]);
    EXPECT_EQ(accent_base(0x96), 'u');
    EXPECT_EQ(accent_base(0x8E), 0);  // Ä: capitals keep their own design
}

}  // namespace
}  // namespace vlsfont
