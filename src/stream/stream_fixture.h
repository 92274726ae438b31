// A run for interpreter tests: fresh state on the fake platform, FONT1 loaded
// in graphics mode as at start-up, and helpers to feed text and read back
// what reached the printer.
#pragma once

#include <string>
#include <string_view>

#include "fonts/font_builder.h"
#include "fonts/font_loader.h"
#include "platform/fake_platform.h"
#include "stream/interpreter.h"

namespace vls {

inline std::string test_font_file() {
    std::vector<u8> font = make_test_font();
    return std::string(font.begin(), font.end());
}

struct StreamRun {
    FakePlatform fake;
    Run run{fake};

    explicit StreamRun(bool graphics) {
        run.options.graphics_mode = graphics ? 1 : 0;
        if (graphics) {
            fake.files["FONT1"] = test_font_file();
            load_font(run, '1', ' ');
            fake.opened.clear();
        }
        run.line_ok = 1;
    }

    // Every byte of s through feed_char, as a line passes it.
    void feed(std::string_view s) {
        for (char ch : s) feed_char(run, static_cast<u8>(ch));
    }
    std::string printed() const { return bytes(fake.printer); }
};

}  // namespace vls
