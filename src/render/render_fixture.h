// Fixture for the rendering tests: a fresh run on a fake platform, with
// fonts built in the test and loaded the way the program loads them.
#pragma once

#include <string>
#include <vector>

#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "job/run.h"
#include "platform/fake_platform.h"

namespace vls {

struct RenderFixture {
    FakePlatform fake;
    Run run{fake};

    // Stores font file FONT<n>.
    void add_font(int n, const std::vector<u8>& file) {
        fake.files["FONT" + std::to_string(n)] = std::string(file.begin(), file.end());
    }
    // Stores font FONT<n> and loads it (n below 10).
    void use_font(int n, const std::vector<u8>& file) {
        add_font(n, file);
        load_font(run, static_cast<u8>('0' + n), ' ');
        run.style.selected_font = static_cast<u8>(n);
    }
    // Places c as the interpreter does: place_glyph, then the next column.
    void place(u8 c);
    void place(const std::string& text) {
        for (char c : text) place(static_cast<u8>(c));
    }
    std::string printed() const { return bytes(fake.printer); }
};

// A font whose glyphs for `codes` are g; every other code gets a 1-column empty glyph.
std::vector<u8> font_with(const std::string& codes, const Glyph& g);
// A glyph of one strip at row offset 0 with the given columns.
Glyph one_strip(std::vector<u8> columns, bool gap = false);

}  // namespace vls
