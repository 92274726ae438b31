// packaging_ink_box PAGE.png...: prints, for each page image, the box of its
// ink in pixels ("left top right bottom", right and bottom inclusive), or
// "blank" for a page without ink. A pixel is ink when it is darker than mid
// grey. Exit status 2 when an image cannot be read.
#include <cairo.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: packaging_ink_box PAGE.png...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(argv[i]);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "packaging_ink_box: cannot read %s\n", argv[i]);
            cairo_surface_destroy(s);
            return 2;
        }
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        // Pages load as RGB24 (or ARGB32): the first byte of a pixel, its
        // blue on a little-endian machine, stands for it, as ink is black.
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char v = data[y * stride + 4 * x];
                if (v >= 128) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                bottom = y;
            }
        cairo_surface_destroy(s);
        if (right < 0)
            std::printf("blank\n");
        else
            std::printf("%d %d %d %d\n", left, top, right, bottom);
    }
    return 0;
}
