// png_same: exits 0 when two PNG files hold the same image, pixel for pixel
// (size, pixel format and every pixel), 1 when they differ, 2 when one
// cannot be read. Differences are described on standard error.
//   png_same EXPECTED.png ACTUAL.png
#include <cairo.h>

#include <cstdio>
#include <cstring>

namespace {

cairo_surface_t* load(const char* path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "png_same: cannot read %s: %s\n", path,
                     cairo_status_to_string(cairo_surface_status(s)));
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}

// Bytes per pixel of the formats a PNG can load as.
int pixel_bytes(cairo_format_t f) {
    return f == CAIRO_FORMAT_A8 ? 1 : 4;
}

int compare(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const cairo_format_t f = cairo_image_surface_get_format(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b) ||
        f != cairo_image_surface_get_format(b)) {
        std::fprintf(stderr, "png_same: %dx%d (format %d) against %dx%d (format %d)\n", w, h,
                     int(f), cairo_image_surface_get_width(b), cairo_image_surface_get_height(b),
                     int(cairo_image_surface_get_format(b)));
        return 1;
    }
    const int n = pixel_bytes(f);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    long differ = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::memcmp(pa + y * sa + x * n, pb + y * sb + x * n, std::size_t(n)) != 0) {
                if (differ++ == 0) first_x = x, first_y = y;
            }
    if (differ == 0) return 0;
    std::fprintf(stderr, "png_same: %ld of %ld pixels differ, the first at x %d, y %d\n", differ,
                 long(w) * h, first_x, first_y);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: png_same EXPECTED.png ACTUAL.png\n", stderr);
        return 2;
    }
    cairo_surface_t* a = load(argv[1]);
    cairo_surface_t* b = a ? load(argv[2]) : nullptr;
    const int result = a && b ? compare(a, b) : 2;
    if (a) cairo_surface_destroy(a);
    if (b) cairo_surface_destroy(b);
    return result;
}
