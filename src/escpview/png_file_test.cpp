/*
 * Checks the PNG writer by writing synthetic images to scratch files and examining what comes
 * back, decoded or as raw bytes. One helper builds a deterministic image, and the tests pass it to
 * write_png_file with differing options. They then compare decoded pixels, header and resolution
 * fields, the bytes of two files made from one image, and the error text for paths that cannot be
 * written.
 */
#include "escpview/png_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "escpview/image_diff.h"
#include "escpview/test_support.h"

namespace vls::escpview {
namespace {

namespace fs = std::filesystem;

// A page image of `width` x `height` with every pixel different from its
// neighbours, and rows padded as render_page pads them.
PageImage pattern(int width, int height, bool colour) {
    PageImage img;
    img.width = width;
    img.height = height;
    img.colour = colour;
    // Grey rows round up to a multiple of 4 bytes, so width 13 gives a stride of 16 with 3 bytes
    // of padding; RGB rows stay tight at 3 bytes a pixel.
    img.stride = colour ? width * 3 : (width + 3) & ~3;
    img.data.assign(std::size_t(img.stride) * height, 0xA5);  // padding is not pixels
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = img.data.data() + std::size_t(y) * img.stride;
            if (!colour) {
                p[x] = std::uint8_t(x * 37 + y * 11);
                continue;
            }
            // The masks keep each product inside its own channel: y = 9 gives 261, which wraps to
            // 5 in green instead of carrying into red.
            img.set_rgb(x, y,
                        std::uint32_t(x * 13 & 0xFF) << 16 | std::uint32_t(y * 29 & 0xFF) << 8 |
                            std::uint32_t((x ^ y) * 7 & 0xFF));
        }
    return img;
}

using vls::test::read_file;

TEST(PngFile, KeepsEveryPixelAndThePixelFormat) {
    const vls::test::ScratchDir scratch("png_file");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* name;
        int width, height;
        bool colour;
        PngOptions options;
    };
    // Options are level, filter, runs, fast_deflate. The fast path fills blocks of up to 2^18
    // bytes, a filter byte included in each row: 5000 grey pixels make 5001 bytes, so 52 rows a
    // block and 120 rows split 52, 52, 16; 3000 RGB pixels make 9001 bytes, so 70 rows split 29,
    // 29, 12. The last case names a filter, which sends it through libpng's own zlib despite
    // fast_deflate.
    const Case cases[] = {
        {"grey", 13, 7, false, {}},
        {"grey, no filter", 13, 7, false, {3, PngFilter::kNone}},
        {"grey, sub", 1, 5, false, {9, PngFilter::kSub}},
        {"grey, stored", 4, 3, false, {0, PngFilter::kUp}},
        {"colour", 13, 7, true, {}},
        {"colour, sub", 5, 1, true, {2, PngFilter::kSub}},
        // ISA-L's deflate: rows compressed in blocks, the last one partial.
        {"grey, fast", 13, 7, false, {1, PngFilter::kNone, true, true}},
        {"grey, fast, several blocks", 5000, 120, false, {1, PngFilter::kNone, true, true}},
        {"colour, fast, several blocks", 3000, 70, true, {1, PngFilter::kNone, true, true}},
        {"fast, one pixel", 1, 1, false, {1, PngFilter::kNone, true, true}},
        {"fast asked with a filter", 9, 4, false, {1, PngFilter::kSub, true, true}},
    };
    for (const Case& c : cases) {
        const PageImage img = pattern(c.width, c.height, c.colour);
        const fs::path path = dir / "p.png";
        std::string error;
        ASSERT_TRUE(write_png_file(img, path.string(), &error, c.options)) << c.name << error;
        // IHDR: bit depth 8; colour type 0 (grey) or 2 (RGB, no alpha).
        const std::string bytes = read_file(path);
        // The 8-byte signature, the chunk's length and type, then width and height (4 bytes each)
        // put the bit depth at offset 24 and the colour type at 25.
        ASSERT_GT(bytes.size(), 26u) << c.name;
        EXPECT_EQ(bytes[24], 8) << c.name;
        EXPECT_EQ(bytes[25], c.colour ? 2 : 0) << c.name;
        RgbImage back;
        ASSERT_TRUE(load_png(path.string(), &back, &error)) << c.name << error;
        ASSERT_EQ(back.width, c.width) << c.name;
        ASSERT_EQ(back.height, c.height) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(back.pixels[std::size_t(y) * c.width + x], img.rgb(x, y))
                    << c.name << " at " << x << "," << y;
    }
}

// The resolution goes into a pHYs chunk in pixels per metre; none without one.
TEST(PngFile, StatesItsResolution) {
    const vls::test::ScratchDir scratch("png_file");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path path = scratch.path() / "r.png";
    const PageImage img = pattern(20, 10, false);
    auto phys = [&](const PngOptions& options) {
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda
        // returns a string.
        EXPECT_TRUE(write_png_file(img, path.string(), &error, options)) << error;
        const std::string bytes = read_file(path);
        const std::size_t at = bytes.find("pHYs");
        if (at == std::string::npos || at + 13 > bytes.size()) return std::string("none");
        // PNG integers are big-endian. The uint8_t casts matter where char is signed: 9449 is
        // 0x24E9, and its low byte would otherwise sign-extend.
        auto u32 = [&](std::size_t i) {
            return std::to_string(std::uint32_t(std::uint8_t(bytes[i])) << 24 |
                                  std::uint32_t(std::uint8_t(bytes[i + 1])) << 16 |
                                  std::uint32_t(std::uint8_t(bytes[i + 2])) << 8 |
                                  std::uint8_t(bytes[i + 3]));
        };
        // After the four type letters come x, y and a one-byte unit, 1 meaning the metre.
        return u32(at + 4) + "x" + u32(at + 8) + " unit " + std::to_string(int(bytes[at + 12]));
    };
    PngOptions o;
    EXPECT_EQ(phys(o), "none");
    o.dpi_x = 360, o.dpi_y = 360;
    EXPECT_EQ(phys(o), "14173x14173 unit 1");
    // 240 / 0.0254 is 9448.8 and 216 / 0.0254 is 8503.9, both rounded up. The chunk is written
    // before the image data, so the fast path carries it too.
    o.dpi_x = 240, o.dpi_y = 216, o.fast_deflate = true;
    EXPECT_EQ(phys(o), "9449x8504 unit 1");
}

TEST(PngFile, SameImageSameBytes) {
    const vls::test::ScratchDir scratch("png_file");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const PageImage img = pattern(300, 40, true);
    std::string error;
    ASSERT_TRUE(write_png_file(img, (dir / "a.png").string(), &error)) << error;
    ASSERT_TRUE(write_png_file(img, (dir / "b.png").string(), &error)) << error;
    EXPECT_EQ(read_file(dir / "a.png"), read_file(dir / "b.png"));
}

TEST(PngFile, ReportsFilesThatCannotBeWritten) {
    const PageImage img = pattern(2000, 300, false);  // more than stdio buffers
    // The first path fails at fopen; the second opens, and fails only once data is written or
    // flushed.
    const char* const paths[] = {"no/such/dir/a.png", "/dev/full"};
    for (const char* path : paths) {
        if (std::strcmp(path, "/dev/full") == 0 && !fs::exists(path)) continue;
        std::string error;
        EXPECT_FALSE(write_png_file(img, path, &error)) << path;
        EXPECT_EQ(error.rfind(std::string("cannot write ") + path + ": ", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace vls::escpview
