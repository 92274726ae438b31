// Pixel comparison of two PNG files, for the golden page images: counts the
// pixels that differ and can write a difference image (differing pixels red
// over a faded copy of the expected image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vls::escpview {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

// False with `error` set when the file cannot be read as a PNG.
bool load_png(const std::string& path, RgbImage* image, std::string* error);

// The number of differing pixels (all of them when the sizes differ), or -1
// with `error` set. With a `diff_path` and a difference, writes the image.
long compare_png(const std::string& expected, const std::string& actual,
                 const std::string& diff_path, std::string* error);

// How far two pages of one size agree in ink, 1 for equal pages: the ink
// both have over the ink either has. `shades` counts each pixel's darkness
// (255 - its darkest channel); `black` the pixels at least half dark.
struct InkOverlap {
    double shades = 0;
    double black = 0;
};
// False with `error` set when a file cannot be read or the sizes differ.
bool ink_overlap(const std::string& expected, const std::string& actual, InkOverlap* overlap,
                 std::string* error);

}  // namespace vls::escpview
