// escpview_pngdiff EXPECTED.png ACTUAL.png [DIFF.png]: compares two page
// images pixel for pixel. Exit status 0 when equal, 1 when they differ (and
// DIFF.png then shows where), 2 on errors.
// escpview_pngdiff --overlap EXPECTED.png ACTUAL.png: prints how far the two
// agree in ink, 1 for equal pages: in shades of grey, and in pixels at least
// half dark.
#include <cstdio>
#include <string>

#include "escpview/image_diff.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--overlap") {
        std::string error;
        vls::escpview::InkOverlap o;
        if (!vls::escpview::ink_overlap(argv[2], argv[3], &o, &error)) {
            std::fprintf(stderr, "escpview_pngdiff: %s\n", error.c_str());
            return 2;
        }
        std::printf("shades %.4f black %.4f\n", o.shades, o.black);
        return 0;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: escpview_pngdiff EXPECTED.png ACTUAL.png [DIFF.png]\n");
        return 2;
    }
    std::string error;
    const long n = vls::escpview::compare_png(argv[1], argv[2], argc == 4 ? argv[3] : "", &error);
    if (n < 0) {
        std::fprintf(stderr, "escpview_pngdiff: %s\n", error.c_str());
        return 2;
    }
    if (n > 0) std::printf("%s: %ld pixels differ\n", argv[2], n);
    return n > 0 ? 1 : 0;
}
