// Ghostscript as a second, independent printer: its epson devices turn a
// PostScript page into an ESC/P stream, and its own page image of the same
// page must equal what escpview prints from that stream, dot for dot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "escpview/image_diff.h"
#include "escpview/test_support.h"

namespace {

namespace fs = std::filesystem;
using Dots = std::set<std::pair<int, int>>;

bool have_ghostscript() {
    return std::system("gs --version > /dev/null 2>&1") == 0;
}

// Inked pixels of a PNG, each mapped through `map` (which may drop it by
// returning false).
template <typename Map>
Dots read_dots(const fs::path& png, Map map) {
    Dots dots;
    vls::escpview::RgbImage image;
    std::string error;
    EXPECT_TRUE(vls::escpview::load_png(png.string(), &image, &error)) << error;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The blue channel: grey pages and ESC/P black alike.
            const std::uint32_t v = image.pixels[std::size_t(y) * image.width + x] & 0xFF;
            int mx = x, my = y;
            if (v < 128 && map(mx, my)) dots.insert({mx, my});
        }
    return dots;
}

struct Device {
    const char* name;
    int rx, ry;
};

class Ghostscript : public testing::TestWithParam<Device> {};

TEST_P(Ghostscript, EscpviewMatchesGhostscriptsOwnRendering) {
    if (!have_ghostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const Device dev = GetParam();
    const vls::test::ScratchDir scratch("escpview_gs_");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const std::string page = std::string(VLS_SOURCE_DIR) + "/tests/escpview/gs_page.ps";
    const std::string res = std::to_string(dev.rx) + "x" + std::to_string(dev.ry);
    const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + res + " ";
    ASSERT_EQ(std::system((gs + "-sDEVICE=" + dev.name +
                           " -sOutputFile=" + (dir / "page.prn").string() + " " + page)
                              .c_str()),
              0);
    ASSERT_EQ(
        std::system((gs + "-sDEVICE=pnggray -sOutputFile=" + (dir / "gs.png").string() + " " + page)
                        .c_str()),
        0);
    ASSERT_EQ(std::system((std::string(ESCPVIEW_PATH) + " --dot-grid " +
                           (dir / "page.prn").string() + " -o " + (dir / "ours.png").string())
                              .c_str()),
              0);

    const Dots theirs = read_dots(dir / "gs.png", [](int&, int&) { return true; });
    // Our dot grid is 240 x 216 with the print line a quarter inch from the
    // paper's edge; the device's first column is its 48th dot.
    const Dots ours = read_dots(dir / "ours.png", [&](int& x, int& y) {
        const int cx = (x - 60) * dev.rx, cy = y * dev.ry;
        if (cx % 240 || cy % 216) return false;  // not on the device's grid
        x = cx / 240 + 48;
        y = cy / 216;
        return true;
    });
    ASSERT_GT(theirs.size(), 10000u);
    Dots missing, extra;
    for (const auto& d : theirs)
        if (!ours.count(d)) missing.insert(d);
    for (const auto& d : ours)
        if (!theirs.count(d)) extra.insert(d);
    EXPECT_TRUE(missing.empty()) << missing.size() << " dots missing, first at "
                                 << missing.begin()->first << "," << missing.begin()->second;
    EXPECT_TRUE(extra.empty()) << extra.size() << " dots extra, first at " << extra.begin()->first
                               << "," << extra.begin()->second;
}

INSTANTIATE_TEST_SUITE_P(Devices, Ghostscript,
                         // ESC * 3 in two passes of alternate columns; ESC L.
                         // (The 72-dpi devices rasterise the page differently
                         // from pnggray, so they cannot be compared dot for dot.)
                         testing::Values(Device{"eps9high", 240, 216},
                                         Device{"eps9high", 120, 216}),
                         [](const testing::TestParamInfo<Device>& p) {
                             return std::string(p.param.name) + "_" + std::to_string(p.param.rx) +
                                    "x" + std::to_string(p.param.ry);
                         });

}  // namespace
