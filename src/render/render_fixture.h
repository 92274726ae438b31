// The records a render test works on, fresh, over the platform's fakes: the
// renderer's line, band and font, and what the layers above hand it (the
// character attributes, the font digits, the print options); helpers to load
// fonts, place characters and read back what reached the printer.
#pragma once

#include <string>
#include <vector>

#include "base/int16.h"
#include "devices/escp_device.h"
#include "devices/print_options.h"
#include "fonts/font_builder.h"
#include "fonts/font_state.h"
#include "platform/fake_services.h"
#include "render/line_renderer.h"
#include "render/line_state.h"
#include "render/render_run.h"
#include "render/style_state.h"

namespace vls {

struct RenderFixture {
    FakeServices fake;
    Services services{fake.services()};
    PrintOptions options;
    StyleState style;
    FontDigits font_digits{};  // what print_line is handed; the stream keeps its own
    LineState line;
    BandState band;
    FontState font;
    EscpDevice printer{services.ports, services.console, options.printer_port};
    RenderRun render{line, band, font, services.fonts, printer, options};

    RenderFixture() = default;
    RenderFixture(const RenderFixture&) = delete;
    RenderFixture& operator=(const RenderFixture&) = delete;

    // Stores font file FONT<n>.
    void add_font(int n, const std::vector<u8>& file);
    // Stores font FONT<n> and loads it as the selected font (n below 10).
    void use_font(int n, const std::vector<u8>& file);
    // Places c as the interpreter does: place_glyph, then the next column.
    void place(u8 c);
    void place(const std::string& text) {
        for (char c : text) place(static_cast<u8>(c));
    }

    std::string printed() const { return fake.printer.text(); }
};

// The test font as a file's bytes.
std::string test_font_file();
// A font whose glyphs for `codes` are g; every other code gets a 1-column empty glyph.
std::vector<u8> font_with(const std::string& codes, const Glyph& g);
// A glyph of one strip at row offset 0 with the given columns.
Glyph one_strip(std::vector<u8> columns, bool gap = false);

}  // namespace vls
