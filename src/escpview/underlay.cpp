#include "escpview/underlay.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "escpview/png_failure.h"

namespace vls::escpview {

namespace {

// The reading proper: libpng reports errors by longjmp, so nothing here has
// a destructor; `grey` is sized before the rows are read into it.
bool read_png(std::FILE* file, Underlay* u, std::vector<std::uint8_t>* grey, PngFailure* failure) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, on_png_error, on_png_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, 100000, 100000);
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (static_cast<double>(w) * h > kMaxUnderlayPixels)
        png_error(png, "the scan has too many pixels");
    // Any kind of PNG as 8-bit grey on white.
    png_set_expand(png);
    png_set_strip_16(png);
    png_color_16 white{0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    png_set_rgb_to_gray(png, 1, -1, -1);
    png_read_update_info(png, info);
    grey->resize(static_cast<std::size_t>(w) * h);
    for (png_uint_32 y = 0; y < h; ++y)
        png_read_row(png, grey->data() + std::size_t(y) * w, nullptr);
    png_uint_32 res_x = 0, res_y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &res_x, &res_y, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        // Pixels a metre, whole: 300 dpi is stored as 11811, 299.9994 dpi.
        u->dpi_x = std::round(res_x * 0.0254 * 100) / 100;
        u->dpi_y = std::round(res_y * 0.0254 * 100) / 100;
    }
    u->width = static_cast<int>(w);
    u->height = static_cast<int>(h);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool Underlay::read(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + path;
        return false;
    }
    PngFailure failure{"not a PNG image"};
    std::vector<std::uint8_t> rows;
    const bool ok = read_png(file, this, &rows, &failure);
    std::fclose(file);
    if (!ok) {
        *error = path + ": " + failure.message;
        return false;
    }
    grey = std::move(rows);
    return true;
}

void Underlay::draw_under(PageImage* image, int from, int to, int dpi) const {
    if (width == 0 || height == 0) return;
    to = std::min(to, image->height);
    // Page pixel x covers scan pixels x * sx to (x + 1) * sx; the darkest of
    // them is drawn, so that a thin line of the form survives a smaller page.
    const bool own = dpi_x > 0 && dpi_y > 0;
    const double sx = own ? dpi_x / dpi : double(width) / image->width;
    const double sy = own ? dpi_y / dpi : double(height) / image->height;
    auto span = [](int i, double scale, int size, long* lo, long* hi) {
        *lo = long(std::floor(i * scale));
        *hi = std::max(*lo + 1, long(std::ceil((i + 1) * scale - 1e-9)));
        *hi = std::min<long>(*hi, size);
    };
    for (int y = from; y < to; ++y) {
        long v0 = 0, v1 = 0;
        span(y, sy, height, &v0, &v1);
        if (v0 >= height) break;
        std::uint8_t* row = image->data.data() + std::size_t(y) * image->stride;
        for (int x = 0; x < image->width; ++x) {
            long u0 = 0, u1 = 0;
            span(x, sx, width, &u0, &u1);
            if (u0 >= width) break;
            std::uint8_t s = 255;
            for (long v = v0; v < v1; ++v)
                for (long u = u0; u < u1; ++u) s = std::min(s, grey[std::size_t(v) * width + u]);
            if (image->colour) {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = std::min(row[3 * x + c], s);
            } else {
                row[x] = std::min(row[x], s);
            }
        }
    }
}

}  // namespace vls::escpview
