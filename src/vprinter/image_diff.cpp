/*
 * Decodes two PNG files and counts the pixels in which they differ, with an optional picture of
 * the places. Both images become packed 0xRRGGBB words and are walked over a canvas as wide as the
 * wider and as high as the higher one. The count is the result, and -1 with the error set stands
 * for a failed read or write.
 */
#include "vprinter/image_diff.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "vprinter/png_file.h"
#include "vprinter/render.h"

namespace vls::printer {

bool load_png(const std::string& path, RgbImage* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // Set between the two read calls because PNG_IMAGE_SIZE works from it: at 3 bytes a pixel, a
    // 10 by 4 image needs 120 bytes.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        *error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    image->width = int(png.width);
    image->height = int(png.height);
    image->pixels.resize(std::size_t(image->width) * image->height);
    for (std::size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] =
            std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

long compare_png(const std::string& expected, const std::string& actual,
                 const std::string& diff_path, std::string* error) {
    RgbImage a, b;
    if (!load_png(expected, &a, error) || !load_png(actual, &b, error)) return -1;
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    // No 24-bit colour equals -1, so a pixel that only one image has counts as different. In a
    // corner that neither image reaches, both sides are -1 and count as the same.
    auto at = [](const RgbImage& img, int x, int y) -> long {
        return x < img.width && y < img.height ? long(img.pixels[std::size_t(y) * img.width + x])
                                               : -1;
    };
    PageImage diff;
    if (!diff_path.empty()) {
        diff.width = w;
        diff.height = h;
        diff.stride = 3 * w;
        diff.colour = true;
        diff.data.resize(std::size_t(diff.stride) * h);
    }
    long differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const long pa = at(a, x, y), pb = at(b, x, y);
            const bool same = pa == pb;
            differing += !same;
            if (diff.data.empty()) continue;
            std::uint32_t v = 0xFF0000;
            if (same) {
                // A faded grey copy of the expected page.
                const std::uint32_t g = 192 + ((pa >> 8 & 0xFF) >> 2);
                // Only the green byte is kept, squeezed into 192 to 255: green 0 gives 192, green
                // 128 gives 224, and the -1 of an outside corner gives 255, white.
                v = g << 16 | g << 8 | g;
            }
            diff.set_rgb(x, y, v);
        }
    if (differing && !diff.data.empty() && !write_png_file(diff, diff_path, error)) return -1;
    return differing;
}

}  // namespace vls::printer
