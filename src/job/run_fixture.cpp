// The test run of run_fixture.h (a *_fixture.cpp builds into the test
// binary only, like the tests).
#include "job/run_fixture.h"

#include "fonts/font_loader.h"
#include "formatter/filling.h"
#include "formatter/pages.h"
#include "job/job.h"
#include "render/line_renderer.h"
#include "stream/interpreter.h"

namespace vls {

// Brings a run to the state a test starts from without the job driver, so what the driver would
// have prepared is set by hand. kBare leaves the run as constructed.
RunFixture::RunFixture(Setup setup) {
    switch (setup) {
        case Setup::kBare:
            break;
        case Setup::kGraphics:
            fake.files.content["FONT1"] = test_font_file();
            // The font number is passed as its two digit characters, a space standing for no
            // second digit.
            load_font(run.font, run.services.fonts, '1', ' ');
            // Forgets the opening of FONT1, so a test sees just the files it causes to be opened
            // itself.
            fake.files.opened.clear();
            run.stream.line_ok = true;
            break;
        case Setup::kDirect:
            run.options.graphics_mode = false;
            run.stream.line_ok = true;
            break;
        case Setup::kFormatter:
            run.options.graphics_mode = false;
            run.stream.line_ok = true;
            // Switches the formatter on the way a document does, with a command line passed
            // through line assembly.
            lines(".EN\n");
            break;
    }
}

void RunFixture::add_font(int n, const std::vector<u8>& file) {
    fake.files.content["FONT" + std::to_string(n)] = std::string(file.begin(), file.end());
}

// The digit is formed as '0' + n, so n must be a single digit. The style's selected font is set as
// well, to agree with the font loaded.
void RunFixture::use_font(int n, const std::vector<u8>& file) {
    add_font(n, file);
    load_font(run.font, run.services.fonts, static_cast<u8>('0' + n), ' ');
    run.style.selected_font = static_cast<u8>(n);
}

void RunFixture::place(u8 c) {
    place_char(run.render, run.style, c);
}

// Goes straight to the interpreter, past line assembly and the formatter, so CR and NUL are not
// dropped here.
void RunFixture::feed(std::string_view s) {
    for (char ch : s) feed_char(run.interpreter, static_cast<u8>(ch));
}

// Takes the path of real input: a 1Ah ends the text early, and what stands before it without a
// line end is still handed over as a line.
void RunFixture::lines(std::string_view text) {
    for (char c : text)
        if (!store_input_byte(run, static_cast<u8>(c))) break;
    finish_last_line(run);
}

// Returns what has been printed since the fixture was made, not just this text.
std::string RunFixture::print(std::string_view text) {
    lines(text);
    finish_document(run.formatting);
    return out();
}

std::string RunFixture::out() const {
    return visible(fake.printer.bytes);
}

std::string test_font_file() {
    std::vector<u8> font = make_test_font();
    return std::string(font.begin(), font.end());
}

// Code 0 is a single blank column and also the fallback, so characters outside codes come out as
// that blank.
std::vector<u8> font_with(const std::string& codes, const Glyph& g) {
    FontBuilder b;
    b.set(0, Glyph{1, false, {GlyphStrip{0, {0}}}});
    b.set_fallback_code(0);
    for (char c : codes) b.set(static_cast<u8>(c), g);
    return b.build();
}

Glyph one_strip(std::vector<u8> columns, bool gap) {
    // The width must be taken before std::move empties the vector.
    int w = static_cast<int>(columns.size());
    return Glyph{w, gap, {GlyphStrip{0, std::move(columns)}}};
}

// Builds the 1-based, NUL-ended form: element 0 is unused. At most 254 characters are copied, so
// element 255 stays 0 as the end mark.
std::array<u8, 256> text_of(std::string_view s) {
    std::array<u8, 256> t{};
    for (std::size_t k = 0; k < s.size() && k + 2 < t.size(); ++k) t[k + 1] = static_cast<u8>(s[k]);
    return t;
}

std::string string_of(const u8* text, std::size_t size) {
    std::string s;
    for (std::size_t k = 1; k < size && text[k] != 0; ++k) s.push_back(static_cast<char>(text[k]));
    return s;
}

// Leaves the text by skipping printer commands. For 1Bh 'W' 01h 'A' it steps over three bytes and
// keeps "A". A command with more than one parameter byte would leave the rest in the text.
std::string visible(const std::vector<u8>& printer) {
    std::string s;
    for (std::size_t k = 0; k < printer.size(); ++k) {
        u8 c = printer[k];
        if (c == 0x1B) {
            // An escape as the very last byte has no code after it; 0 stands in, and the loop then
            // ends.
            u8 code = k + 1 < printer.size() ? printer[k + 1] : 0;
            bool has_parameter = code == '-' || code == 'W' || code == 'S' || code == 'p' ||
                                 code == 'r' || code == '3';
            k += has_parameter ? 2 : 1;
        } else if (c != 0x12 && c != 0x0F) {
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

}  // namespace vls
