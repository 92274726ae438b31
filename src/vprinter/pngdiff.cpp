// printer_pngdiff EXPECTED.png ACTUAL.png [DIFF.png]: compares two page
// images pixel for pixel. Exit status 0 when equal, 1 when they differ (and
// DIFF.png then shows where), 2 on errors.
#include <cstdio>
#include <string>

#include "vprinter/image_diff.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: printer_pngdiff EXPECTED.png ACTUAL.png [DIFF.png]\n");
        return 2;
    }
    std::string error;
    const long n = vls::printer::compare_png(argv[1], argv[2], argc == 4 ? argv[3] : "", &error);
    if (n < 0) {
        std::fprintf(stderr, "printer_pngdiff: %s\n", error.c_str());
        return 2;
    }
    if (n > 0) std::printf("%s: %ld pixels differ\n", argv[2], n);
    return n > 0 ? 1 : 0;
}
