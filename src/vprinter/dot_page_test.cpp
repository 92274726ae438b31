#include "vprinter/dot_page.h"

#include <gtest/gtest.h>

namespace vls::printer {
namespace {

// Scrolling keeps exactly the dots at and below the cut, moved up, in their
// colours; the rest of the page is blank afterwards, whatever was struck.
TEST(DotPage, ScrollMovesTheDotsBelowTheCutAndClearsTheRest) {
    struct Case {
        int cut;
        bool black_stays, cyan_stays;
    } cases[] = {{10, true, true}, {60, true, false}, {200, false, false}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        DotPage page(200, 300);
        page.set(5, 100, kBlack);
        page.set(199, 150, kBlack);
        page.set(64, 50, kCyan);
        page.scroll(c.cut);
        EXPECT_EQ(page.dot(5, 100 - c.cut, kBlack), c.black_stays);
        EXPECT_EQ(page.dot(199, 150 - c.cut, kBlack), c.black_stays);
        EXPECT_EQ(page.dot(64, 50 - c.cut, kCyan), c.cyan_stays);
        EXPECT_EQ(page.has_plane(kCyan), c.cyan_stays);
        EXPECT_EQ(page.empty(), !c.black_stays && !c.cyan_stays);
        int dots = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) dots += page.dot(x, y);
        EXPECT_EQ(dots, 2 * c.black_stays + c.cyan_stays);
        if (!page.empty()) {
            EXPECT_EQ(page.first_row(), c.cyan_stays ? 50 - c.cut : 100 - c.cut);
            EXPECT_EQ(page.last_row(), 150 - c.cut);
        }
    }
}

// A page scrolled clean takes dots again, anywhere, and reports them.
TEST(DotPage, APageScrolledBlankTakesNewDots) {
    DotPage page(100, 50);
    page.set(1, 1, kMagenta);
    page.scroll(50);
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(page.row(kMagenta, 1), nullptr);
    page.set(99, 49, kBlack);
    EXPECT_FALSE(page.empty());
    EXPECT_EQ(page.first_row(), 49);
    EXPECT_EQ(page.last_row(), 49);
    EXPECT_TRUE(page.dot(99, 49));
    EXPECT_FALSE(page.dot(1, 1));
}

// A head column strikes what its pins would one by one, also where the head
// reaches over the top or the bottom of the page.
TEST(DotPage, AColumnStrikesItsPinsOneByOne) {
    for (int y : {-22, -5, 0, 7, 28, 29, 40, 49}) {
        for (int pins : {0x01, 0x80, 0x81, 0x5A, 0xFF}) {
            DotPage column(70, 50), single(70, 50);
            column.set_column(65, y, std::uint8_t(pins), kCyan);
            for (int pin = 0; pin < 8; ++pin)
                if (pins & (0x80 >> pin)) single.set(65, y + 3 * pin, kCyan);
            EXPECT_EQ(column.empty(), single.empty()) << y << " " << pins;
            if (single.empty()) continue;
            EXPECT_EQ(column.first_row(), single.first_row()) << y << " " << pins;
            EXPECT_EQ(column.last_row(), single.last_row()) << y << " " << pins;
            for (int r = 0; r < 50; ++r)
                EXPECT_EQ(column.dot(65, r, kCyan), single.dot(65, r, kCyan)) << y << " " << r;
        }
    }
}

}  // namespace
}  // namespace vls::printer
