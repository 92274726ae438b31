// Writes a small valid font file (every character a solid block) to the
// path given: a fixture for tests and demos.
#include <cstdio>

#include "fonts/font_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vls_write_test_font FILE\n");
        return 2;
    }
    std::vector<vls::u8> font = vls::make_test_font();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(font.data(), 1, font.size(), f) != font.size() ||
        std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
