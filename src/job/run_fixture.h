// The run the tests of the layers work on: a fresh run on the fake services,
// in graphics mode with FONT1 loaded as at start-up, in direct mode, or with
// the formatter started; helpers to feed text the way the job driver does and
// to read back what reached the printer.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/int16.h"
#include "fonts/font_builder.h"
#include "job/run.h"
#include "platform/fake_services.h"

namespace vls {

enum class Setup {
    kBare,       // the records as a run begins; no font loaded
    kGraphics,   // graphics mode, the test font as FONT1, loaded
    kDirect,     // direct mode (/D)
    kFormatter,  // direct mode, after ".EN"
};

struct RunFixture {
    FakeServices fake;
    Run run{fake.services()};

    explicit RunFixture(Setup setup = Setup::kBare);

    // Stores font file FONT<n>.
    void add_font(int n, const std::vector<u8>& file);
    // Stores font FONT<n> and loads it as the selected font (n below 10).
    void use_font(int n, const std::vector<u8>& file);
    // Places c as the interpreter does: place_glyph, then the next column.
    void place(u8 c);
    void place(const std::string& text) {
        for (char c : text) place(static_cast<u8>(c));
    }
    // Every byte of s through the stream interpreter's feed_char.
    void feed(std::string_view s);
    // The input text through the job driver's line assembly into the
    // formatter; a last line without LF gets one.
    void lines(std::string_view text);
    // lines(), then the end of the document.
    std::string print(std::string_view text);

    std::string printed() const { return fake.printer.text(); }
    // The printed text without the printer's control codes.
    std::string out() const;
};

// The test font as a file's bytes.
std::string test_font_file();
// A font whose glyphs for `codes` are g; every other code gets a 1-column empty glyph.
std::vector<u8> font_with(const std::string& codes, const Glyph& g);
// A glyph of one strip at row offset 0 with the given columns.
Glyph one_strip(std::vector<u8> columns, bool gap = false);

// A 1-based text holding s and a NUL.
std::array<u8, 256> text_of(std::string_view s);
// The characters of a 1-based text from index 1 up to its NUL.
std::string string_of(const u8* text, std::size_t size);
template <std::size_t N>
std::string string_of(const std::array<u8, N>& a) {
    return string_of(a.data(), N);
}
// The printed text without the printer's control codes (ESC/P sequences,
// DC2, SI) that the interpreter sends for backslash commands in direct mode.
std::string visible(const std::vector<u8>& printer);

}  // namespace vls
