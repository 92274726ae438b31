/*
 * Decodes PNG pages into packed RGB pixels and measures how far two of them agree, either as an
 * exact count of differing pixels or as the share of ink they have in common. Both comparisons
 * load their inputs through load_png and pass its error text on to the caller.
 */
#include "escpview/image_diff.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "escpview/png_file.h"
#include "escpview/render.h"

namespace vls::escpview {

bool load_png(const std::string& path, RgbImage* image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it;
    // libpng then converts the file's own format to 8-bit RGB.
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

// Returns -1 if a page cannot be loaded or the difference image cannot be written, so callers must
// not read every nonzero result as a count.
long compare_png(const std::string& expected, const std::string& actual,
                 const std::string& diff_path, std::string* error) {
    RgbImage a, b;
    if (!load_png(expected, &a, error) || !load_png(actual, &b, error)) return -1;
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    // Outside an image the value is -1, which no pixel can equal, so an extra row 100 pixels wide
    // adds 100 differences.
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
            // Green 0 becomes 192 and 255 becomes 192 + 63 = 255, which keeps matching areas pale
            // behind the red differences.
            if (same) {
                // A faded grey copy of the expected page.
                const std::uint32_t g = 192 + ((pa >> 8 & 0xFF) >> 2);
                v = g << 16 | g << 8 | g;
            }
            diff.set_rgb(x, y, v);
        }
    // Matching pages leave no difference image behind.
    if (differing && !diff.data.empty() && !write_png_file(diff, diff_path, error)) return -1;
    return differing;
}

bool ink_overlap(const std::string& expected, const std::string& actual, InkOverlap* overlap,
                 std::string* error) {
    RgbImage a, b;
    if (!load_png(expected, &a, error) || !load_png(actual, &b, error)) return false;
    if (a.width != b.width || a.height != b.height) {
        *error = "the pages differ in size";
        return false;
    }
    // The darkest channel sets the ink: white gives 0, while black and pure red both give 255.
    auto ink = [](std::uint32_t p) {
        return 255 - std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
    };
    double both = 0, either = 0, both_black = 0, either_black = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const std::uint32_t ia = ink(a.pixels[i]), ib = ink(b.pixels[i]);
        // Inks of 200 and 100 add 100 to both and 200 to either, and count only towards
        // either_black.
        both += std::min(ia, ib);
        either += std::max(ia, ib);
        both_black += ia >= 128 && ib >= 128;
        either_black += ia >= 128 || ib >= 128;
    }
    // Two blank pages overlap fully, which also avoids dividing by zero.
    overlap->shades = either > 0 ? both / either : 1.0;
    overlap->black = either_black > 0 ? both_black / either_black : 1.0;
    return true;
}

}  // namespace vls::escpview
