#include "escpview/render.h"

#include <gtest/gtest.h>

#include "escpview/paper.h"

namespace vls::escpview {
namespace {

// The ink's box of a one-dot page: left, top, right, bottom pixel.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

Box ink_box(const PageImage& img) {
    Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if ((img.rgb(x, y) & 0xFF) < 128) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST(Render, DotsAreRoundAndAboutThePinDiameter) {
    for (int dpi : {180, 360, 720}) {
        DotPage page(kLetter.width, 100);
        page.set(720, 72, kBlack);  // one inch from the left and a third from the top
        const PageImage img = render_page(page, 100, kLetter.width, RenderOptions{dpi});
        EXPECT_FALSE(img.colour);
        EXPECT_EQ(img.width, 8 * dpi + dpi / 2);
        const Box b = ink_box(img);
        // A pin is 1/72 inch: the dot is that wide and high, give or take a pixel.
        const double d = dpi / 72.0;
        EXPECT_NEAR(b.x1 - b.x0 + 1, d, 1.5) << dpi;
        EXPECT_NEAR(b.y1 - b.y0 + 1, d, 1.5) << dpi;
        EXPECT_NEAR((b.x0 + b.x1) / 2.0, dpi * (720 + 1.5) / 720, 1.0) << dpi;
        EXPECT_NEAR((b.y0 + b.y1) / 2.0, dpi * (72 + 1.5) / 216, 1.0) << dpi;
    }
}

TEST(Render, NeighbouringDotsMerge) {
    // Pins 3/216 inch apart in one column print one unbroken stroke.
    DotPage page(kLetter.width, 100);
    for (int y = 0; y < 24; y += 3) page.set(720, 30 + y, kBlack);
    const PageImage img = render_page(page, 100, kLetter.width, RenderOptions{360});
    const int x = 360 + 1;
    const Box b = ink_box(img);
    for (int y = b.y0; y <= b.y1; ++y) EXPECT_LT(img.grey(x, y), 128) << y;
}

TEST(Render, DenseDotsMergeAsTheSingleDotsDo) {
    // A page of random dots, at its edges too, is darkest of the pages of
    // its dots taken eight columns apart (so that no two of them share a
    // byte of a row): however dots are merged, each pixel is the darkest
    // any dot gives it. Sparse rows as of text, dense ones as of graphics.
    constexpr int kRows = 60;
    const int width = kLetter.width;
    for (unsigned percent : {3u, 40u}) {
        DotPage all(width, kRows);
        std::vector<DotPage> parts(8, DotPage(width, kRows));
        unsigned seed = 12345;
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245 + 12345;
                const bool edge = x < 40 || x >= width - 40;
                if ((seed >> 16) % 100 < (edge ? 50u : percent)) {
                    all.set(x, y, kBlack);
                    parts[std::size_t(x % 8)].set(x, y, kBlack);
                }
            }
        for (int dpi : {90, 180, 300, 360, 720}) {
            const RenderOptions options{dpi};
            const PageImage img = render_page(all, kRows, width, options);
            std::vector<PageImage> part_images;
            for (const DotPage& p : parts)
                part_images.push_back(render_page(p, kRows, width, options));
            int wrong = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    std::uint8_t darkest = 255;
                    for (const PageImage& p : part_images)
                        darkest = std::min(darkest, p.grey(x, y));
                    wrong += img.grey(x, y) != darkest;
                }
            EXPECT_EQ(wrong, 0) << percent << "% at " << dpi << " dpi";
        }
    }
}

TEST(Render, InksMixWhereTheyOverprint) {
    struct Case {
        const char* name;
        std::vector<Ink> inks;
        std::uint32_t near;  // expected colour at the dot's centre
    };
    const Case cases[] = {
        {"magenta", {kMagenta}, ink_colour(kMagenta)},
        {"yellow over magenta is red", {kMagenta, kYellow}, 0xE00000},
        {"yellow over cyan is green", {kCyan, kYellow}, 0x00A000},
        {"cyan over magenta is blue", {kCyan, kMagenta}, 0x000070},
        {"black covers everything", {kYellow, kBlack}, 0x000000},
    };
    for (const Case& c : cases) {
        DotPage page(kLetter.width, 100);
        for (Ink ink : c.inks) page.set(720, 72, ink);
        const PageImage img = render_page(page, 100, kLetter.width, RenderOptions{360});
        EXPECT_TRUE(img.colour) << c.name;
        const std::uint32_t got = img.rgb(361, 121);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.near >> shift & 0xFF), 24)
                << c.name << std::hex << " got " << got;
        EXPECT_EQ(img.rgb(10, 10), 0xFFFFFFu) << c.name;
    }
}

TEST(Render, DotGridIsOnePixelPerDot) {
    DotPage page(kLetter.width, 300);
    page.set(3 * 100, 5, kBlack);
    page.set(3 * 101 + 1, 5, kMagenta);  // between columns: the column it falls in
    const PageImage img = render_page(page, 216, kLetter.width, RenderOptions{360, true});
    EXPECT_EQ(img.width, 2040);
    EXPECT_EQ(img.height, 216);
    int inked = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) inked += img.grey(x, y) == 0;
    EXPECT_EQ(inked, 2);
    EXPECT_EQ(img.grey(100, 5), 0);
    EXPECT_EQ(img.grey(101, 5), 0);
}

TEST(Render, RowsBelowTheFormBelongToTheNextPage) {
    DotPage page(kLetter.width, 300);
    page.set(720, 250, kBlack);
    const PageImage img = render_page(page, 216, kLetter.width, RenderOptions{360});
    EXPECT_EQ(img.height, 360);
    EXPECT_EQ(ink_box(img).x1, -1);
}

// Bands of rows drawn apart, in any order, into an image that held another
// page, make the image of the whole page: dots whose stamps cross a band's
// edge, inks that overprint, and the dot grid.
TEST(Render, BandsOfRowsMakeTheWholePage) {
    struct Case {
        const char* name;
        RenderOptions options;
        std::vector<int> edges;  // the rows where bands begin, after row 0
        bool colour;
    };
    const Case cases[] = {
        {"grey, bands inside strips", {360}, {1, 63, 64, 65, 200}, false},
        {"colour, bands of odd heights", {360}, {7, 100, 299}, true},
        {"colour at 1200 dpi", {1200}, {500, 1001}, true},
        {"dot grid", {360, true}, {3, 100}, true},
    };
    for (const Case& c : cases) {
        DotPage page(kLetter.width, 300);
        for (int y = 0; y < 240; ++y)
            for (int x = y % 5; x < kLetter.width; x += 97 + y % 3) {
                page.set(x, y, kBlack);
                if (c.colour && x % 2) page.set(x + 40, y, Ink(1 + y % (kInkCount - 1)));
            }
        const PageImage whole = render_page(page, 216, kLetter.width, c.options);
        PageImage bands = render_page(DotPage(kLetter.width, 300), 216, kLetter.width, {72});
        std::fill(bands.data.begin(), bands.data.end(), 0x5A);
        start_page_image(page, 216, kLetter.width, c.options, &bands);
        std::vector<int> edges = c.edges;
        edges.insert(edges.begin(), 0);
        edges.push_back(bands.height);
        for (std::size_t i = edges.size() - 1; i > 0; --i)  // last band first
            render_rows(page, 216, c.options, &bands, edges[i - 1], edges[i]);
        EXPECT_EQ(bands.width, whole.width) << c.name;
        EXPECT_EQ(bands.height, whole.height) << c.name;
        EXPECT_EQ(bands.colour, whole.colour) << c.name;
        EXPECT_TRUE(bands.data == whole.data) << c.name;
    }
}

}  // namespace
}  // namespace vls::escpview
