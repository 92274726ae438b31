#include "escpview/underlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "escpview/png_file.h"
#include "runner/scratch_dir.h"

namespace vls::escpview {
namespace {

PageImage grey_image(int width, int height, std::uint8_t value) {
    PageImage image;
    image.width = width;
    image.height = height;
    image.stride = width;
    image.data.assign(std::size_t(width) * height, value);
    return image;
}

// A scan of 4 x 4 pixels with one black pixel at (1, 2), at 100 dpi or
// without a resolution: drawn at its own size from the corner, or scaled to
// the page; ink stays where it is darker than the scan.
TEST(Underlay, TheScanLiesUnderTheDots) {
    const vls::test::ScratchDir scratch("underlay");
    ASSERT_FALSE(scratch.path().empty());
    PageImage scan = grey_image(4, 4, 255);
    scan.data[2 * 4 + 1] = 0;
    for (double dpi : {100.0, 0.0}) {
        const std::string path = (scratch.path() / "scan.png").string();
        std::string error;
        PngOptions png;
        png.dpi_x = png.dpi_y = dpi;
        ASSERT_TRUE(write_png_file(scan, path, &error, png)) << error;
        Underlay u;
        ASSERT_TRUE(u.read(path, &error)) << error;
        EXPECT_EQ(u.width, 4);
        EXPECT_EQ(u.dpi_x, dpi);
        // A page of 8 x 8 pixels at 200 dpi with ink of 100 at (0, 0).
        PageImage page = grey_image(8, 8, 255);
        page.data[0] = 100;
        u.draw_under(&page, 0, 8, 200);
        EXPECT_EQ(page.data[0], 100) << dpi;
        // At 100 dpi the scan's pixel is 2 x 2 of the page's; scaled, too
        // (a 4-pixel scan over an 8-pixel page).
        EXPECT_EQ(page.data[4 * 8 + 2], 0) << dpi;
        EXPECT_EQ(page.data[5 * 8 + 3], 0) << dpi;
        EXPECT_EQ(page.data[4 * 8 + 4], 255) << dpi;
    }
    // Files that are no PNG are named in the message.
    Underlay u;
    std::string error;
    EXPECT_FALSE(u.read((scratch.path() / "none.png").string(), &error));
    std::ofstream(scratch.path() / "bad.png") << "not a png";
    EXPECT_FALSE(u.read((scratch.path() / "bad.png").string(), &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace vls::escpview
