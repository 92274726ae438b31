// The records a stream test works on: the render test's, and the stream
// interpreter's own state over them, in graphics mode with FONT1 loaded as at
// start-up or in direct mode; helpers to feed text and to read back what
// reached the printer.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/int16.h"
#include "render/render_fixture.h"
#include "stream/stream_run.h"
#include "stream/stream_state.h"

namespace vls {

enum class Setup {
    kBare,      // the records as a run begins; no font loaded
    kGraphics,  // graphics mode, the test font as FONT1, loaded
    kDirect,    // direct mode (/D)
};

struct StreamFixture : RenderFixture {
    StreamState stream;
    StreamRun interpreter{stream, style, options, render, services.console, printer};

    explicit StreamFixture(Setup setup = Setup::kBare);

    // Every byte of s through the stream interpreter's feed_char.
    void feed(std::string_view s);
    // The printed text without the printer's control codes.
    std::string out() const;
};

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
