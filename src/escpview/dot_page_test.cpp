#include "escpview/dot_page.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iterator>

namespace vls::escpview {
namespace {

// Whether two pages hold the same dots, rows and characters.
void expect_same(const DotPage& a, const DotPage& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    EXPECT_EQ(a.empty(), b.empty());
    if (!a.empty()) {
        EXPECT_EQ(a.first_row(), b.first_row());
        EXPECT_EQ(a.last_row(), b.last_row());
    }
    for (int ink = 0; ink < kInkCount; ++ink) {
        ASSERT_EQ(a.has_plane(Ink(ink)), b.has_plane(Ink(ink))) << "ink " << ink;
        if (!a.has_plane(Ink(ink))) continue;
        for (int y = 0; y < a.height(); ++y)
            for (int i = 0; i < a.words_per_row(); ++i)
                ASSERT_EQ(a.row(Ink(ink), y)[i], b.row(Ink(ink), y)[i])
                    << "ink " << ink << " row " << y << " word " << i;
    }
    ASSERT_EQ(a.text().size(), b.text().size());
    for (std::size_t i = 0; i < a.text().size(); ++i) {
        EXPECT_EQ(a.text()[i].y, b.text()[i].y) << "mark " << i;
        EXPECT_EQ(a.text()[i].code, b.text()[i].code) << "mark " << i;
    }
}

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

// A page assigned over another holds exactly the dots of its source, in
// their colours, whatever the target held before: pages assigned in turn
// over one target, as the page slots of the preview reuse it.
TEST(DotPage, AnAssignedPageHoldsExactlyTheDotsOfItsSource) {
    auto make = [](int w, int h, std::initializer_list<std::array<int, 3>> dots) {
        DotPage page(w, h);
        for (const auto& d : dots) page.set(d[0], d[1], Ink(d[2]));
        return page;
    };
    const DotPage pages[] = {
        make(200, 300, {{5, 100, kBlack}, {199, 150, kBlack}, {64, 50, kCyan}}),
        make(200, 300, {{7, 20, kBlack}, {70, 290, kYellow}}),  // reaches beyond both ends
        make(200, 300, {}),                                     // blank
        make(200, 300, {{0, 120, kCyan}, {199, 130, kCyan}}),   // inside the first's rows
        make(200, 300, {{3, 0, kBlack}, {3, 299, kBlack}}),     // first and last row
        make(100, 40, {{99, 39, kMagenta}}),                    // another size
        make(200, 300, {{9, 140, kGreen}}),
    };
    DotPage target(200, 300);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(pages); ++i) {
            SCOPED_TRACE(i);
            target = pages[i];
            expect_same(target, pages[i]);
        }
    // The target takes dots after an assignment like any page.
    target = pages[0];
    target.set(1, 1, kCyan);
    EXPECT_TRUE(target.dot(1, 1, kCyan));
    EXPECT_EQ(target.first_row(), 1);
}

// A page handed over in exchange for a cleared one leaves on that one what
// scrolling it would: the dots and characters below the cut, moved up, and
// only the colours still struck there.
TEST(DotPage, TheRestOfAPageTakenIsWhatScrollingLeaves) {
    DotPage page(200, 300);
    page.set(5, 100, kBlack);
    page.set(199, 150, kBlack);
    page.set(64, 50, kCyan);
    page.set_column(10, 280, 0xFF, kMagenta);  // runs off the bottom
    page.add_text({0, 90, 30, 24, 'a'});
    page.add_text({0, 140, 30, 24, 'b'});
    for (int cut : {0, 60, 101, 145, 200, 299, 300}) {
        SCOPED_TRACE(cut);
        DotPage scrolled = page;
        scrolled.scroll(cut);
        DotPage own = page, slot(200, 300);
        slot.set(7, 7, kGreen);  // a page used before, then cleared
        slot.add_text({0, 7, 30, 24, 'c'});
        slot.clear();
        slot.swap(own);
        own.take_rest(slot, cut);
        expect_same(own, scrolled);
        expect_same(slot, page);
    }
}

}  // namespace
}  // namespace vls::escpview
