// The stream tests' records of stream_fixture.h (a *_fixture.cpp builds
// into the tests only).
#include "stream/stream_fixture.h"

#include "fonts/font_loader.h"
#include "stream/interpreter.h"

namespace vls {

StreamFixture::StreamFixture(Setup setup) {
    switch (setup) {
        case Setup::kBare:
            break;
        case Setup::kGraphics:
            fake.files.content["FONT1"] = test_font_file();
            load_font(font, services.fonts, '1', ' ');
            // Forgets the load of FONT1, so that a test sees only the files its own text opens.
            fake.files.opened.clear();
            // The feed function never calls begin_line, so without this feed_char would ignore
            // every byte.
            stream.line_ok = true;
            break;
        case Setup::kDirect:
            options.graphics_mode = false;
            stream.line_ok = true;
            break;
    }
}

// A NUL in s is fed like any other byte, and a font failure keeps later calls silent too, as
// line_ok is not set again here.
void StreamFixture::feed(std::string_view s) {
    for (char ch : s) feed_char(interpreter, static_cast<u8>(ch));
}

std::string StreamFixture::out() const {
    return visible(fake.printer.bytes);
}

std::array<u8, 256> text_of(std::string_view s) {
    std::array<u8, 256> t{};
    // At most 254 characters are copied, to indexes 1 to 254, so index 255 stays NUL.
    for (std::size_t k = 0; k < s.size() && k + 2 < t.size(); ++k) t[k + 1] = static_cast<u8>(s[k]);
    return t;
}

std::string string_of(const u8* text, std::size_t size) {
    std::string s;
    for (std::size_t k = 1; k < size && text[k] != 0; ++k) s.push_back(static_cast<char>(text[k]));
    return s;
}

std::string visible(const std::vector<u8>& printer) {
    std::string s;
    for (std::size_t k = 0; k < printer.size(); ++k) {
        u8 c = printer[k];
        if (c == 0x1B) {
            u8 code = k + 1 < printer.size() ? printer[k + 1] : 0;
            bool has_parameter = code == '-' || code == 'W' || code == 'S' || code == 'p' ||
                                 code == 'r' || code == '3';
            // Together with the loop's own step this skips three bytes for a code with a
            // parameter, such as ESC - 1, and two for others, such as ESC E.
            k += has_parameter ? 2 : 1;
        } else if (c != 0x12 && c != 0x0F) {
            s.push_back(static_cast<char>(c));
        }
    }
    return s;
}

}  // namespace vls
