// The fuzz target "font" (fuzz/entries.h).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/fuzz_run.h"
#include "job/job.h"

namespace vls::fuzz {

void font_file(const std::uint8_t* data, std::size_t size) {
    static const std::string text = font_test_text();
    const std::string font(reinterpret_cast<const char*>(data), size);
    FuzzPlatform fake;
    fake.files.content["FONT1"] = font;
    fake.files.content["FONT2"] = font;
    fake.files.content["IN.TXT"] = text;
    // Bytes 30 to 36 of a font file are never read by the loader: byte 30
    // picks /O and byte 31 the quality, so every way of sending a line is
    // covered without changing the font.
    std::string tail = " IN.TXT";
    if (size > 31) {
        if (data[30] & 1) tail += " /O";
        static const char* const quality[] = {" /F", " /Q", " /L", " /Q"};
        tail += quality[data[31] & 3];
    }
    run_program(fake, tail);
}

}  // namespace vls::fuzz
