// Head and paper geometry measured on the rendered page image, where a fault
// in the dot model and one in the renderer's placement both show.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "escpview/render.h"
#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

constexpr int kEsc = 0x1B;
constexpr int kDpi = 360;

PageImage render_only_page(const Bytes& input, PrinterOptions options = {},
                           RenderOptions render = RenderOptions{kDpi}) {
    auto pages = print(input, options);
    EXPECT_EQ(pages.size(), 1u);
    if (pages.empty()) return {};
    return render_page(pages[0].dots, pages[0].length, options.paper.width, render);
}

bool dark(const PageImage& img, int x, int y) {
    return (img.rgb(x, y) & 0xFF) < 128;
}

// The runs of dark pixels along pixel row y (first, last), or column x.
std::vector<std::pair<int, int>> runs(const PageImage& img, int fixed, bool along_row) {
    std::vector<std::pair<int, int>> out;
    const int n = along_row ? img.width : img.height;
    for (int i = 0; i < n; ++i) {
        if (!(along_row ? dark(img, i, fixed) : dark(img, fixed, i))) continue;
        if (!out.empty() && out.back().second == i - 1) {
            out.back().second = i;
        } else {
            out.push_back({i, i});
        }
    }
    return out;
}

// The first pixel row and column holding ink.
std::pair<int, int> first_ink(const PageImage& img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (dark(img, x, y)) return {x, y};
    return {-1, -1};
}

double centre(std::pair<int, int> run) {
    return (run.first + run.second) / 2.0;
}

TEST(Geometry, StackedBandsPrintOneUnbrokenStrokeOfTheirHeight) {
    // Three ESC Z bands of all eight pins, ESC 3 24 apart: 24 pin rows
    // 1/72 inch apart, 69/216 inch from the first centre to the last.
    const Bytes band = bytes({0x0D}) + graphics('Z', bytes({0xFF})) + bytes({0x0A});
    const PageImage img = render_only_page(bytes({kEsc, '3', 24}) + repeat(band, 3));
    const auto [x0, y0] = first_ink(img);
    ASSERT_GE(x0, 0);
    const auto row = runs(img, y0 + 2, true);
    ASSERT_EQ(row.size(), 1u);
    const auto column = runs(img, int(centre(row[0])), false);
    ASSERT_EQ(column.size(), 1u) << "a gap between bands";
    const double dot = column[0].second - column[0].first + 1 - 69.0 * kDpi / 216;
    EXPECT_NEAR(dot, kDpi / 72.0, 1.5) << "bands overlap or spread apart";
}

TEST(Geometry, VerticalStepsAddUpToAnInch) {
    struct Case {
        const char* name;
        Bytes steps;
    };
    const Bytes dot = bytes({0x0D}) + graphics('K', bytes({0x80}));
    const Case cases[] = {
        {"216 x ESC 3 1 LF", bytes({kEsc, '3', 1}) + repeat(bytes({0x0A}), 216)},
        {"216 x ESC J 1", repeat(bytes({kEsc, 'J', 1}), 216)},
        {"72 x ESC A 1 LF", bytes({kEsc, 'A', 1}) + repeat(bytes({0x0A}), 72)},
    };
    for (const Case& c : cases) {
        const PageImage img = render_only_page(dot + c.steps + dot);
        const auto [x, y] = first_ink(img);
        ASSERT_GE(x, 0) << c.name;
        const auto column = runs(img, x + 1, false);
        ASSERT_EQ(column.size(), 2u) << c.name;
        EXPECT_NEAR(centre(column[1]) - centre(column[0]), kDpi, 0.5) << c.name;
    }
}

TEST(Geometry, GraphicsColumnsStandWhereTheirDensityPutsThem) {
    struct Case {
        int cmd, m;
        double dpi;
    };
    const Case cases[] = {{'K', -1, 60}, {'L', -1, 120}, {'Y', -1, 120}, {'Z', -1, 240},
                          {'*', 0, 60},  {'*', 1, 120},  {'*', 2, 120},  {'*', 3, 240},
                          {'*', 4, 80},  {'*', 5, 72},   {'*', 6, 90},   {'*', 7, 144}};
    for (const Case& c : cases) {
        // A dot in the first column and in the 25th.
        Bytes columns(25, 0x00);
        columns.front() = columns.back() = 0x80;
        const PageImage img = render_only_page(graphics(c.cmd, columns, c.m));
        const auto [x, y] = first_ink(img);
        ASSERT_GE(y, 0);
        const auto row = runs(img, y + 2, true);
        ASSERT_EQ(row.size(), 2u) << char(c.cmd) << c.m;
        // The first dot on the print line, a quarter inch from the edge.
        EXPECT_NEAR(centre(row[0]), kDpi / 4.0, 1.0) << char(c.cmd) << c.m;
        EXPECT_NEAR(centre(row[1]) - centre(row[0]), 24 * kDpi / c.dpi, 1.0) << char(c.cmd) << c.m;
    }
}

TEST(Geometry, AdjacentDotsOnTheImage) {
    // One pixel a dot position: the head skips every second of a run of
    // dots on a pin at double speed and quadruple density, unless ideal.
    struct Case {
        int cmd, m;
        bool ideal;
        std::vector<std::pair<int, int>> runs;  // dark pixel runs, from the print line start
    };
    const Case cases[] = {
        {'Z', -1, false, {{0, 0}, {2, 2}, {4, 4}}},
        {'*', 3, false, {{0, 0}, {2, 2}, {4, 4}}},
        {'Y', -1, false, {{0, 0}, {4, 4}, {8, 8}}},
        {'Z', -1, true, {{0, 5}}},
        {'L', -1, false, {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}}},
    };
    for (const Case& c : cases) {
        PrinterOptions options;
        options.ideal = c.ideal;
        const PageImage img = render_only_page(graphics(c.cmd, Bytes(6, 0x80), c.m), options,
                                               RenderOptions{kDpi, true});
        auto got = runs(img, 0, true);
        for (auto& r : got) r = {r.first - 60, r.second - 60};  // the line starts 60 dots in
        EXPECT_EQ(got, c.runs) << char(c.cmd) << c.m << (c.ideal ? " ideal" : "");
    }
}

}  // namespace
}  // namespace vls::escpview
