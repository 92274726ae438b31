#include "vprinter/image_diff.h"

#include <cairo.h>

#include <algorithm>

namespace vls::printer {

bool load_png(const std::string& path, RgbImage* image, std::string* error) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = "cannot read " + path + ": " + cairo_status_to_string(status);
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    const cairo_format_t format = cairo_image_surface_get_format(s);
    image->width = cairo_image_surface_get_width(s);
    image->height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    image->pixels.assign(std::size_t(image->width) * image->height, 0);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            std::uint32_t v;
            if (format == CAIRO_FORMAT_A8) {
                const std::uint32_t g = data[std::size_t(y) * stride + x];
                v = g << 16 | g << 8 | g;
            } else {
                v = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x] &
                    0xFFFFFF;
            }
            image->pixels[std::size_t(y) * image->width + x] = v;
        }
    cairo_surface_destroy(s);
    return true;
}

long compare_png(const std::string& expected, const std::string& actual,
                 const std::string& diff_path, std::string* error) {
    RgbImage a, b;
    if (!load_png(expected, &a, error) || !load_png(actual, &b, error)) return -1;
    const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
    auto at = [](const RgbImage& img, int x, int y) -> long {
        return x < img.width && y < img.height ? long(img.pixels[std::size_t(y) * img.width + x])
                                               : -1;
    };
    long differing = 0;
    cairo_surface_t* diff =
        diff_path.empty() ? nullptr : cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* out = diff ? cairo_image_surface_get_data(diff) : nullptr;
    const int stride = diff ? cairo_image_surface_get_stride(diff) : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const long pa = at(a, x, y), pb = at(b, x, y);
            const bool same = pa == pb;
            differing += !same;
            if (!out) continue;
            std::uint32_t v = 0xFF0000;
            if (same) {
                // A faded grey copy of the expected page.
                const std::uint32_t g = 192 + ((pa >> 8 & 0xFF) >> 2);
                v = g << 16 | g << 8 | g;
            }
            reinterpret_cast<std::uint32_t*>(out + std::size_t(y) * stride)[x] = v;
        }
    if (diff) {
        cairo_surface_mark_dirty(diff);
        if (differing) cairo_surface_write_to_png(diff, diff_path.c_str());
        cairo_surface_destroy(diff);
    }
    return differing;
}

}  // namespace vls::printer
