// packaging_ink_box PAGE.png...: prints, for each page image, the box of its
// ink in pixels ("left top right bottom", right and bottom inclusive), or
// "blank" for a page without ink. A pixel is ink when it is darker than mid
// grey. Exit status 2 when an image cannot be read.
#include <cstdio>
#include <string>

#include "escpview/image_diff.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: packaging_ink_box PAGE.png...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        vls::escpview::RgbImage image;
        std::string error;
        if (!vls::escpview::load_png(argv[i], &image, &error)) {
            std::fprintf(stderr, "packaging_ink_box: %s\n", error.c_str());
            return 2;
        }
        // The blue channel stands for the pixel, as ink is black.
        int left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if ((image.pixels[std::size_t(y) * image.width + x] & 0xFF) >= 128) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                bottom = y;
            }
        if (right < 0)
            std::printf("blank\n");
        else
            std::printf("%d %d %d %d\n", left, top, right, bottom);
    }
    return 0;
}
